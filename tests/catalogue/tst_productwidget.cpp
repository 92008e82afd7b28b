// The product view against the real repository tool on the shared fixture.
// The tool is reached through a wrapper (loggingrepotool.cpp) that logs
// every command line and can answer with canned output instead.
#include "appenvironment.h"
#include "cataloguereader.h"
#include "getreourcethread.h"
#include "platform.h"
#include "productwidget.h"
#include "qtbuttongroup.h"
#include "qtlistwidget.h"
#include "qtmessagetip.h"
#include "qtpushbutton.h"
#include "qttabbar.h"
#include "qttreewidget.h"
#include "qttreewidgetprivate.h"
#include "repofixture.h"
#include "treeitemid.h"
#include "webbrowser.h"
#include "webenginetestmain.h"
#include "workspacelayout.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// JSON written with single quotes, to keep the tables readable.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

void press(QWidget *widget, const QPoint &pos)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// "id name [checked] [expanded]" per top-level row, each followed by
// "  id path name [checked] [synced]" per child.
QStringList describe(const QtTreeWidget *tree)
{
    QStringList lines;
    for (int k = 1; k < 64; ++k) {
        const QtTreeWidgetItem *row = tree->itemById(TreeItemId::topLevel(k));
        if (!row)
            continue;
        QString line = QStringLiteral("%1 %2").arg(row->id, 0, 16).arg(row->name);
        if (row->isGroupRow() && row->isChecked())
            line += QStringLiteral(" checked");
        if (row->expanded)
            line += QStringLiteral(" expanded");
        if (!row->isGroupRow() && row->synced)
            line += QStringLiteral(" synced");
        lines << line;
        for (const QtTreeWidgetItem *child : row->children()) {
            QString childLine = QStringLiteral("  %1 %2 %3").arg(child->id, 0, 16).arg(child->name, child->descript);
            if (child->isChecked())
                childLine += QStringLiteral(" checked");
            if (child->synced)
                childLine += QStringLiteral(" synced");
            lines << childLine;
        }
    }
    return lines;
}

} // namespace

class TestProductWidget : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_root;
    std::unique_ptr<RepoFixture> m_fixture;
    QJsonValue m_boardA;
    QJsonValue m_boardB;
    QJsonValue m_flashTool;

    std::unique_ptr<ProductWidget> m_view;
    QtTabBar *m_tabBar = nullptr;
    QtTreeWidget *m_all = nullptr;
    QtTreeWidget *m_downloaded = nullptr;
    QtTreeWidget *m_search = nullptr;

    QString toolDir() const
    {
        return m_fixture->installationPath() + QLatin1Char('/')
               + QFileInfo(Platform::executableName(Platform::kRepoTool)).path();
    }
    QString logPath() const { return toolDir() + QStringLiteral("/arguments.log"); }
    QString cannedPath() const { return toolDir() + QStringLiteral("/canned-output"); }

    // The command lines run since the last call, arguments joined by "|".
    QStringList takeRuns()
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QStringList runs = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        log.remove();
        return runs;
    }
    void setCannedOutput(const QByteArray &output)
    {
        QFile file(cannedPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(output);
    }

    void makeView()
    {
        m_view = std::make_unique<ProductWidget>();
        m_view->resize(900, 600);
        m_view->show();
        m_tabBar = m_view->findChild<QtTabBar *>();
        m_all = m_view->findChild<QtTreeWidget *>(QStringLiteral("treeAllProjects"));
        m_downloaded = m_view->findChild<QtTreeWidget *>(QStringLiteral("treeDownloaded"));
        m_search = m_view->findChild<QtTreeWidget *>(QStringLiteral("treeSearch"));
        QVERIFY(m_tabBar && m_all && m_downloaded && m_search);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    QtListWidget *list(const char *name) const { return m_view->findChild<QtListWidget *>(QLatin1String(name)); }
    QString visibleTabs() const
    {
        QStringList ids;
        const QButtonGroup *tabs = m_tabBar->findChild<QButtonGroup *>();
        for (int id = 0; id < m_tabBar->count(); ++id) {
            if (!tabs->button(id)->isHidden())
                ids << QString::number(id);
        }
        return ids.join(QLatin1Char(','));
    }
    void selectRadio(int index)
    {
        const char *texts[] = {"显示全部资料", "显示已下载资料"};
        for (QtPushButton *button : m_view->findChildren<QtPushButton *>()) {
            if (button->text() == QString::fromUtf8(texts[index]))
                press(button, button->rect().center());
        }
        QCOMPARE(int(m_view->findChild<QtButtonGroup *>()->currentIndex()), index);
    }
    // Presses a top-level row of the all-projects tree as a user would.
    void clickGroup(int k)
    {
        m_all->refresh();
        QtTreeWidgetItem *row = m_all->itemById(TreeItemId::topLevel(k));
        if (!row || row->rowRect.isEmpty())
            return;
        press(m_all->findChild<QtTreeWidgetPrivate *>(), QPoint(row->rowRect.left() + 100, row->rowRect.center().y()));
    }
    QString tip() const { return QtMessageTip::instance()->text(); }

    // Calls poll every few milliseconds while events are delivered (in the
    // view's pauses) until it returns true or scope dies.
    static void whileWaiting(QObject *scope, std::function<bool()> poll)
    {
        auto *timer = new QTimer(scope);
        connect(timer, &QTimer::timeout, scope, [timer, poll] {
            if (poll())
                timer->stop();
        });
        timer->start(5);
    }

    // What is wrong with the trees: the all-projects and downloaded trees
    // must show the groups of the product now shown, each with projects of
    // that group only, and the all-projects tree no path twice. Holds at
    // every pause too, since each operation clears a tree before it pauses.
    QStringList inconsistencies() const
    {
        const ProductInfo product = ProductInfo::fromJson(m_view->productObject());
        QMap<QString, QStringList> pathsOfGroup;
        for (const RepoFixture::Project &project : m_fixture->projects()) {
            for (const QString &group : project.groups)
                pathsOfGroup[group] << (project.path.isEmpty() ? project.name : project.path);
        }
        QStringList problems;
        for (const QtTreeWidget *tree : {m_all, m_downloaded}) {
            QSet<QString> seen;
            for (int k = 1; k < 16; ++k) {
                const QtTreeWidgetItem *row = tree->itemById(TreeItemId::topLevel(k));
                if (!row)
                    continue;
                const auto group = std::find_if(product.groups.cbegin(), product.groups.cend(),
                                                [k](const ProductGroup &g) { return g.index == k - 1; });
                if (group == product.groups.cend() || group->groupName != row->name) {
                    problems << tree->objectName() + QStringLiteral(": foreign group ") + row->name;
                    continue;
                }
                for (const QtTreeWidgetItem *child : row->children()) {
                    if (!pathsOfGroup.value(group->group).contains(child->name))
                        problems << tree->objectName() + QStringLiteral(": foreign project ") + child->name;
                    if (tree == m_all && seen.contains(child->name))
                        problems << tree->objectName() + QStringLiteral(": shown twice ") + child->name;
                    seen.insert(child->name);
                }
            }
        }
        return problems;
    }

private slots:
    void initTestCase()
    {
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
        QVERIFY(m_root.isValid());
        m_fixture = std::make_unique<RepoFixture>(m_root.path());
        QVERIFY2(m_fixture->buildStandard(), qPrintable(m_fixture->errorString()));
        QVERIFY(m_fixture->installTool());
        const QString tool = m_fixture->installationPath() + QLatin1Char('/') + Platform::executableName(Platform::kRepoTool);
        QVERIFY(QFile::remove(tool));
        QVERIFY(QFile::copy(QStringLiteral(KORVAN_LOGGING_REPO_TOOL), tool));
        initAppEnvironment(m_fixture->installationPath());
        QVERIFY(m_fixture->initWorkspace());
        QCOMPARE(m_fixture->runTool({QStringLiteral("sync"), QStringLiteral("board-a/docs")}), 0);

        const QString catalogue = m_fixture->workspacePath() + QLatin1Char('/') + WorkspaceLayout::kRepoDir
                                  + QLatin1Char('/') + WorkspaceLayout::kManifestsDir + QLatin1Char('/')
                                  + WorkspaceLayout::kCatalogueDir;
        const QVector<CatalogueCategory> categories = CatalogueReader::readAll(catalogue);
        QCOMPARE(categories.size(), 2);
        m_boardA = categories.at(0).products.at(0);
        m_boardB = categories.at(0).products.at(1);
        m_flashTool = categories.at(1).products.at(0);
    }

    void init()
    {
        takeRuns();
        QFile::remove(cannedPath());
        g_catalogBusy = false;
        makeView();
    }
    void cleanup() { m_view.reset(); }

    void construction()
    {
        QCOMPARE(m_tabBar->count(), 5);
        QCOMPARE(m_tabBar->currentIndex(), int(ProductWidget::GroupsPage));
        QCOMPARE(m_tabBar->height(), 26);
        QCOMPARE(m_view->currentPage(), int(ProductWidget::GroupsPage));
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::AllProjectsTree));
        QVERIFY(m_view->findChild<QWidget *>(QStringLiteral("widgetProductSelect")));
        QVERIFY(m_view->productObject().isEmpty());
        QVERIFY(takeRuns().isEmpty());
    }

    void loadProduct_data()
    {
        QTest::addColumn<QJsonValue>("product");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<int>("page");
        QTest::newRow("a details link only: the details page")
            << json("{'productLink': 'http://127.0.0.1:9/only'}") << "0" << 0;
        QTest::newRow("groups and cloud links open on the groups")
            << json("{'productLink': 'http://127.0.0.1:9/p', 'repoGroup': [{'groupName': 'G', 'group': 'tools'}],"
                    "'cloudLink': [{'link': 'http://127.0.0.1:9/pan', 'code': 'x'}]}")
            << "0,1,4" << 1;
        QTest::newRow("videos before cloud links, no details tab")
            << json("{'cloudLink': [{'link': 'c'}], 'onlineViedeo': [{'videoName': 'v', 'link': 'l'}]}") << "3,4" << 3;
        QTest::newRow("arrays of skipped elements still show their tabs")
            << json("{'onlineDoc': [{}], 'repoGroup': [1]}") << "1,2" << 1;
        QTest::newRow("nothing at all: every tab hidden, details page")
            << json("{'productName': 'bare'}") << "" << 0;
        QTest::newRow("not an object: read as an empty product") << json("[1, 2]") << "" << 0;
    }
    void loadProduct()
    {
        QFETCH(QJsonValue, product);
        QFETCH(QString, tabs);
        QFETCH(int, page);
        m_view->loadProduct(m_boardA); // something to replace
        takeRuns();
        m_view->loadProduct(product);
        QCOMPARE(visibleTabs(), tabs);
        QCOMPARE(m_view->currentPage(), page);
        QCOMPARE(m_tabBar->currentIndex(), page);
        // Board A's rows are gone whatever the new product holds.
        QVERIFY(!m_all->containsPath(QStringLiteral("board-a/docs")));
        QVERIFY(m_downloaded->isEmpty());
        QCOMPARE(list("listDocuments")->count() + list("listVideos")->count() + list("listCloudLinks")->count(),
                 ProductInfo::fromJson(product).documents.size() + ProductInfo::fromJson(product).videos.size()
                     + ProductInfo::fromJson(product).cloudLinks.size());
    }

    void nullProductChangesNothing()
    {
        m_view->loadProduct(m_boardA);
        const QStringList before = describe(m_all);
        takeRuns();
        m_view->loadProduct(QJsonValue());
        QCOMPARE(describe(m_all), before);
        QCOMPARE(m_view->productObject(), m_boardA.toObject());
        QCOMPARE(visibleTabs(), QStringLiteral("0,1,2,3,4"));
        QVERIFY(takeRuns().isEmpty());
    }

    void firstGroupListedAtLoad()
    {
        m_view->loadProduct(m_boardA);
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|board-a", "list|-a|-g|board-a"}));
        // Ticked and listed, but not expanded; the second group waits for its first click.
        QCOMPARE(describe(m_all), QStringList({"10000 Board A 资料 checked",
                                               "  10001 board-a/docs board-a/docs checked synced",
                                               "  10002 board-a/example code board-a/examples checked",
                                               "  10003 common/sdk common/sdk checked",
                                               "20000 公共组件"}));
        QCOMPARE(m_all->itemById(0x10000)->children().value(0x10001)->group, m_fixture->projectUrl("board-a/docs"));
        QCOMPARE(m_all->itemById(0x10000)->warning, QString());
        QCOMPARE(tip(), QStringLiteral("正在加载数据..."));
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::AllProjectsTree));

        QtListWidget *documents = list("listDocuments");
        QCOMPARE(documents->count(), 1);
        QCOMPARE(documents->currentId(), 0);
        QCOMPARE(documents->item(0)->title(), QStringLiteral("Board A 手册"));
        QtListWidget *clouds = list("listCloudLinks");
        QCOMPARE(clouds->item(0)->title(), QStringLiteral("Board A 网盘"));
        QCOMPARE(clouds->item(0)->link(), QStringLiteral("http://127.0.0.1:9/pan/board-a#ab12"));
        QCOMPARE(m_view->findChild<WebBrowser *>()->loadedUrl(), QStringLiteral("http://127.0.0.1:9/board-a"));
        QCOMPARE(m_view->findChild<WebBrowser *>()->shareText(), QStringLiteral("http://127.0.0.1:9/board-a"));
    }

    void groupExpansion()
    {
        m_view->loadProduct(m_boardA);
        takeRuns();
        // common/sdk is shown under the first group already, so "公共组件" gets nothing.
        clickGroup(2);
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|common", "list|-a|-g|common"}));
        QVERIFY(m_all->itemById(0x20000)->children().isEmpty());
        QVERIFY(m_all->itemById(0x20000)->expanded);

        // A group that has its projects is only laid out again.
        clickGroup(1);
        QVERIFY(m_all->itemById(0x10000)->expanded);
        QVERIFY(takeRuns().isEmpty());

        // An empty first element: nothing is ticked or listed at load; the
        // second group keeps id 2 << 16 and is listed unticked on its click.
        m_view->loadProduct(json("{'repoGroup': [{}, {'groupName': 'Tools', 'group': 'tools'}]}"));
        QVERIFY(takeRuns().isEmpty());
        QCOMPARE(describe(m_all), QStringList({"20000 Tools"}));
        clickGroup(2);
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|tools", "list|-a|-g|tools"}));
        QCOMPARE(describe(m_all), QStringList({"20000 Tools expanded", "  20001 tools/flasher tools/flasher"}));
    }

    void listingOutputFormats_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("lf") << QByteArray("p/one :,: one :,: u1\n\nbad line\np/two :,: two :,: u2\n");
        QTest::newRow("crlf") << QByteArray("p/one :,: one :,: u1\r\n\r\nbad line\r\np/two :,: two :,: u2\r\n");
    }
    void listingOutputFormats()
    {
        QFETCH(QByteArray, output);
        setCannedOutput(output); // both runs, -n included, answer with it: "one" and "two" count as checked out
        m_view->loadProduct(json("{'repoGroup': [{'groupName': 'G', 'group': 'g'}]}"));
        QCOMPARE(describe(m_all), QStringList({"10000 G checked", "  10001 p/one one checked synced",
                                               "  10004 p/two two checked synced"}));
    }

    void searchResources_data()
    {
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("canned");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all projects")
            << 0 << "docs" << QByteArray() << "list|-a|-r|docs"
            << QStringList{"20000 board-a/docs synced", "30000 board-b/docs synced"};
        QTest::newRow("downloaded projects only") << 1 << "docs" << QByteArray() << "list|-r|docs"
                                                  << QStringList{"20000 board-a/docs synced"};
        QTest::newRow("no match") << 0 << "no such thing" << QByteArray() << "list|-a|-r|no such thing" << QStringList{};
        QTest::newRow("duplicate paths collapse; crlf output")
            << 0 << "x" << QByteArray("a :,: a :,: u\r\nb :,: b :,: u\r\na :,: a2 :,: u\r\n") << "list|-a|-r|x"
            << QStringList{"20000 a synced", "30000 b synced"};
    }
    void searchResources()
    {
        QFETCH(int, radio);
        QFETCH(QString, text);
        QFETCH(QByteArray, canned);
        QFETCH(QString, run);
        QFETCH(QStringList, rows);
        selectRadio(radio);
        if (!canned.isEmpty())
            setCannedOutput(canned);
        m_view->searchResources(text);
        QCOMPARE(takeRuns(), QStringList{run});
        QCOMPARE(describe(m_search), rows);
        QCOMPARE(tip(), QStringLiteral("搜索完成，总共查询到 %1 条记录！~").arg(rows.size()));
        QCOMPARE(m_view->lastSearchText(), text);
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::SearchTree));
        QCOMPARE(m_view->currentPage(), int(ProductWidget::GroupsPage));
        QVERIFY(m_tabBar->isHidden());
    }

    void searchThenLoad()
    {
        m_view->searchResources(QStringLiteral("sdk"));
        m_view->loadProduct(json("{'onlineDoc': [{'linkName': 'd', 'link': 'l'}]}"));
        QVERIFY(m_tabBar->isHidden());
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::SearchTree));
        QCOMPARE(describe(m_search), QStringList{"20000 common/sdk synced"});

        m_view->loadProduct(m_boardB);
        QVERIFY(!m_tabBar->isHidden());
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::AllProjectsTree));
        QCOMPARE(describe(m_search), QStringList{"20000 common/sdk synced"}); // left alone
    }

    void downloadedRebuild_data()
    {
        QTest::addColumn<bool>("busyBefore");
        QTest::newRow("the flag was clear") << false;
        QTest::newRow("the flag was already set") << true;
    }
    void downloadedRebuild()
    {
        QFETCH(bool, busyBefore);
        selectRadio(1);
        g_catalogBusy = busyBefore;
        bool busyDuring = false;
        // Looks at the flag in every pause, the rebuild's included.
        QObject scope; // no timer outlives the locals it reads
        whileWaiting(&scope, [&] {
            busyDuring = busyDuring || g_catalogBusy;
            return false;
        });
        m_view->loadProduct(m_boardA);
        QVERIFY(busyDuring);
        QCOMPARE(g_catalogBusy, busyBefore);
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|board-a", "list|-a|-g|board-a", "list|-g|board-a",
                                          "list|-g|common"}));
        // One row per group, checked-out projects only, unticked and synced.
        QCOMPARE(describe(m_downloaded), QStringList({"10000 Board A 资料",
                                                      "  10001 board-a/docs board-a/docs synced", "20000 公共组件"}));
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::DownloadedTree));
        QVERIFY(QtMessageTip::instance()->isHidden());
    }

    void rebuildAskedForDuringARebuildRunsAgain()
    {
        selectRadio(1);
        m_view->loadProduct(m_boardB);
        takeRuns();
        QTimer::singleShot(50, m_view.get(), &ProductWidget::rebuildDownloadedView);
        m_view->rebuildDownloadedView();
        QCOMPARE(takeRuns(), QStringList({"list|-g|board-b", "list|-g|board-b"}));
        QCOMPARE(describe(m_downloaded), QStringList({"10000 Board B 资料"}));
        QVERIFY(!g_catalogBusy);
    }

    void resetView()
    {
        selectRadio(1);
        m_view->loadProduct(m_boardA);
        m_view->resetView();
        QVERIFY(m_all->isEmpty());
        QCOMPARE(list("listDocuments")->count() + list("listVideos")->count() + list("listCloudLinks")->count(), 0);
        QCOMPARE(m_tabBar->currentIndex(), int(ProductWidget::GroupsPage));
        QCOMPARE(m_view->currentPage(), int(ProductWidget::GroupsPage));
        QVERIFY(!m_downloaded->isEmpty()); // not touched
        QCOMPARE(visibleTabs(), QStringLiteral("0,1,2,3,4"));
    }

    // Another product is shown while the first group of one is being listed.
    void productLoadedDuringTheFirstListing()
    {
        QTimer::singleShot(30, m_view.get(), [this] { m_view->loadProduct(m_boardB); });
        m_view->loadProduct(m_boardA);
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|board-b", "list|-a|-g|board-b"}));
        QCOMPARE(describe(m_all), QStringList({"10000 Board B 资料 checked", "  10001 board-b/docs board-b/docs checked",
                                               "  10002 common/sdk common/sdk checked"}));
        QCOMPARE(m_view->productObject(), m_boardB.toObject());
        QCOMPARE(visibleTabs(), QStringLiteral("1"));
        QCOMPARE(list("listDocuments")->count(), 0);
    }

    void productLoadedDuringARebuild_data()
    {
        QTest::addColumn<bool>("showAllFirst");
        QTest::addColumn<QStringList>("downloaded");
        QTest::newRow("still on downloaded: rebuilt for the new product") << false << QStringList{"10000 工具"};
        QTest::newRow("switched to all: left empty, not filled with the old product") << true << QStringList{};
    }
    void productLoadedDuringARebuild()
    {
        QFETCH(bool, showAllFirst);
        QFETCH(QStringList, downloaded);
        selectRadio(1);
        // Lands in the first pause of the rebuild that follows the first group's listing.
        QObject scope;
        whileWaiting(&scope, [&] {
            if (!g_catalogBusy)
                return false;
            if (showAllFirst)
                selectRadio(0);
            m_view->loadProduct(m_flashTool);
            return true;
        });
        m_view->loadProduct(m_boardA);
        QVERIFY(!g_catalogBusy);
        QCOMPARE(describe(m_downloaded), downloaded);
        QCOMPARE(inconsistencies(), QStringList());
    }

    void searchDuringASearch()
    {
        QTimer::singleShot(30, m_view.get(), [this] { m_view->searchResources(QStringLiteral("sdk")); });
        m_view->searchResources(QStringLiteral("docs"));
        QCOMPARE(takeRuns(), QStringList({"list|-a|-r|sdk"}));
        QCOMPARE(describe(m_search), QStringList{"20000 common/sdk synced"});
        QCOMPARE(m_view->lastSearchText(), QStringLiteral("sdk"));
    }

    void groupClickedAgainDuringItsListing()
    {
        m_view->loadProduct(json("{'repoGroup': [{'groupName': 'A', 'group': 'board-b'}, {'groupName': 'T', 'group': 'tools'}]}"));
        takeRuns();
        // Collapse and expand it again while the first click's listing pauses.
        QTimer::singleShot(30, m_view.get(), [this] {
            clickGroup(2);
            clickGroup(2);
        });
        clickGroup(2);
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|tools", "list|-a|-g|tools"}));
        QCOMPARE(describe(m_all).mid(3), QStringList({"20000 T expanded", "  20001 tools/flasher tools/flasher"}));
    }

    void viewDeletedDuringAPause_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("first group of a product") << "load";
        QTest::newRow("downloaded rebuild") << "rebuild";
        QTest::newRow("search") << "search";
    }
    void viewDeletedDuringAPause()
    {
        QFETCH(QString, operation);
        if (operation == QLatin1String("rebuild")) {
            m_view->loadProduct(m_boardA);
            selectRadio(1);
        }
        QTimer::singleShot(30, this, [this] { m_view.reset(); });
        ProductWidget *view = m_view.get();
        if (operation == QLatin1String("load"))
            view->loadProduct(m_boardB);
        else if (operation == QLatin1String("rebuild"))
            view->rebuildDownloadedView();
        else
            view->searchResources(QStringLiteral("docs"));
        QVERIFY(!m_view);
        QVERIFY(!g_catalogBusy);
        makeView(); // the next view works
        m_view->loadProduct(m_boardB);
        QCOMPARE(describe(m_all).size(), 3);
    }

    // Products, groups, radio buttons, resets and searches in quick
    // succession, each landing in the pauses of the ones before.
    void rapidClicksLeaveAConsistentView()
    {
        const QVector<std::function<void()>> actions{
            [this] { m_view->loadProduct(m_boardA); },
            [this] { clickGroup(2); },
            [this] { m_view->loadProduct(m_boardB); },
            [this] { clickGroup(1); },
            [this] { selectRadio(1); },
            [this] { m_view->loadProduct(m_flashTool); },
            [this] { m_view->resetView(); },
            [this] { m_view->searchResources(QStringLiteral("docs")); },
            [this] { m_view->rebuildDownloadedView(); },
            [this] { selectRadio(0); },
        };
        QObject scope;
        QRandomGenerator random(11);
        QStringList problems;
        constexpr int kActions = 60;
        int done = 0;
        int when = 0;
        for (int i = 0; i < kActions; ++i) {
            when += int(random.bounded(5, 60));
            const auto &action = actions.at(int(random.bounded(actions.size())));
            QTimer::singleShot(when, &scope, [&, i] {
                action();
                for (const QString &problem : inconsistencies())
                    problems << QStringLiteral("after action %1: ").arg(i) + problem;
                ++done;
            });
        }
        // Every action has run and returned (the later ones inside the pauses of earlier ones).
        QTRY_COMPARE_WITH_TIMEOUT(done, kActions, 120000);
        QCOMPARE(problems, QStringList());
        QVERIFY(!g_catalogBusy);

        // And the view still works as before.
        selectRadio(0);
        takeRuns();
        m_view->loadProduct(m_boardA);
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|board-a", "list|-a|-g|board-a"}));
        QCOMPARE(describe(m_all).size(), 5);
        QCOMPARE(inconsistencies(), QStringList());
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestProductWidget)
#include "tst_productwidget.moc"
