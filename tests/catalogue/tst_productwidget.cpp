// The product view against the real repository tool on the shared fixture.
// The tool is reached through a wrapper (loggingrepotool.cpp) that logs
// every command line and can answer with canned output instead.
#include "appenvironment.h"
#include "cataloguereader.h"
#include "deployment.h"
#include "getreourcethread.h"
#include "liststyle.h"
#include "platform.h"
#include "productwidget.h"
#include "qtbuttongroup.h"
#include "qtlistwidget.h"
#include "qtlistwidgetprivate.h"
#include "qtmessagebox.h"
#include "qtmessagetip.h"
#include "qtpushbutton.h"
#include "qttabbar.h"
#include "qttitlebar.h"
#include "qttreewidget.h"
#include "qttreewidgetprivate.h"
#include "qtwaitdialog.h"
#include "qtwebbrowser.h"
#include "repofixture.h"
#include "repolistoutput.h"
#include "systembrowser.h"
#include "treeitemid.h"
#include "treetoolbutton.h"
#include "urlcatcher.h"
#include "webbrowser.h"
#include "webenginetestmain.h"
#include "treesnapshot.h"
#include "workspacelayout.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// JSON written with single quotes, to keep the tables readable.
QJsonValue json(const char *text)
{
    // Every single quote becomes a double quote, so no value in these tables can hold an
    // apostrophe. Text that fails to parse gives a null document, which comes back as an empty
    // array rather than a null value.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

void press(QWidget *widget, const QPoint &pos)
{
    // Sends a press and then a release at the same point, both synchronously. Whatever the widget
    // does on the click, its pauses included, has run before press returns.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons held are Left while pressed and none on release, as a real click reports
        // them.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

void move(QWidget *widget, const QPoint &pos)
{
    // A move with no button held, for hover effects such as the buttons a list row shows.
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// "id name [checked] [expanded]" per top-level row, each followed by
// "  id path name [checked] [synced]" per child.
QStringList describe(const QtTreeWidget *tree)
{
    // Only top-level ids 1 to 63 are looked at. A missing id is skipped, so gaps between groups
    // are allowed.
    QStringList lines;
    for (int k = 1; k < 64; ++k) {
        const QtTreeWidgetItem *row = tree->itemById(TreeItemId::topLevel(k));
        if (!row)
            continue;
        // Ids are printed in hex: topLevel(1) prints as 10000 and its children as 10001, 10002 and
        // on.
        QString line = QStringLiteral("%1 %2").arg(row->id, 0, 16).arg(row->name);
        // "checked" is printed only for group rows and "synced" only for rows that are not groups,
        // such as search results, which sit at the top level.
        if (row->isGroupRow() && row->isChecked())
            line += QStringLiteral(" checked");
        if (row->expanded)
            line += QStringLiteral(" expanded");
        if (!row->isGroupRow() && row->synced)
            line += QStringLiteral(" synced");
        lines << line;
        for (const QtTreeWidgetItem *child : row->children()) {
            // A child's line gives its name, which is the project's path, and then its descript.
            // An example is "board-a/example code board-a/examples".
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
    int m_radioPressDepth = 0; // selectRadio calls under way, nested ones included
    QtTabBar *m_tabBar = nullptr;
    QtTreeWidget *m_all = nullptr;
    QtTreeWidget *m_downloaded = nullptr;
    QtTreeWidget *m_search = nullptr;

    QString toolDir() const
    {
        // The log and the canned output sit in the folder of the installed tool. QFileInfo::path()
        // of an executable name with no folder in it is ".".
        return m_fixture->installationPath() + QLatin1Char('/')
               + QFileInfo(Platform::executableName(Platform::kRepoTool)).path();
    }
    QString logPath() const { return toolDir() + QStringLiteral("/arguments.log"); }
    QString cannedPath() const { return toolDir() + QStringLiteral("/canned-output"); }

    // The command lines run since the last call, arguments joined by "|".
    QStringList takeRuns()
    {
        // A missing log means no command ran since the last call, so an empty list is the answer.
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QStringList runs = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Removing the log after reading it is what limits the next call to newer runs; init calls
        // this to drop the runs of earlier tests.
        log.remove();
        return runs;
    }
    void setCannedOutput(const QByteArray &output)
    {
        // The file stays until it is removed, and each run of the tool answers with it meanwhile.
        // init and searchCanned delete it.
        QFile file(cannedPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(output);
    }

    void makeView()
    {
        // A fresh view for each test. The trees are found by object name and the tab bar as the
        // first QtTabBar child; the test fails if any of them is missing.
        m_view = std::make_unique<ProductWidget>();
        m_view->resize(900, 600);
        m_view->show();
        m_tabBar = m_view->findChild<QtTabBar *>();
        m_all = m_view->findChild<QtTreeWidget *>(QStringLiteral("treeAllProjects"));
        m_downloaded = m_view->findChild<QtTreeWidget *>(QStringLiteral("treeDownloaded"));
        m_search = m_view->findChild<QtTreeWidget *>(QStringLiteral("treeSearch"));
        QVERIFY(m_tabBar && m_all && m_downloaded && m_search);
        // Presses go to points taken from the widgets' geometry, so the window is shown and
        // exposed before any test uses it.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    // Returns null when no list has that object name.
    QtListWidget *list(const char *name) const { return m_view->findChild<QtListWidget *>(QLatin1String(name)); }
    QString visibleTabs() const
    {
        // Gives the ids of the tab buttons that are not hidden, in order and joined by commas. A
        // product with groups and cloud links gives "0,1,4"; one with nothing gives "".
        QStringList ids;
        const QButtonGroup *tabs = m_tabBar->findChild<QButtonGroup *>();
        for (int id = 0; id < m_tabBar->count(); ++id) {
            if (!tabs->button(id)->isHidden())
                ids << QString::number(id);
        }
        return ids.join(QLatin1Char(','));
    }
    // The press may pause (a search or a rebuild), and actions landing in
    // that pause may press the other radio: the press itself is checked.
    //
    // The view's slot runs before any receiver connected here, and presses
    // nested in its pause emit and return first; so the group's signals are
    // told apart by the press depth they were emitted at, and only this
    // press's own one counts.
    void selectRadio(int index)
    {
        // The labels of the two radios: index 0 shows all projects, index 1 the downloaded ones.
        const char *texts[] = {"显示全部资料", "显示已下载资料"};
        QtButtonGroup *group = m_view->findChild<QtButtonGroup *>();
        // A selectRadio started inside this press's pause raises the depth again, so the signals
        // emitted under it carry another depth and are not recorded here.
        const int depth = ++m_radioPressDepth;
        QVector<int> own;
        const QMetaObject::Connection recorder =
            connect(group, qOverload<quint8>(&QtButtonGroup::signalButtonClicked), this, [&](quint8 clicked) {
                if (m_radioPressDepth == depth)
                    own << clicked;
            });
        // Every button with that label is pressed. The check below fails unless exactly one click
        // at this depth was reported, with this index.
        for (QtPushButton *button : m_view->findChildren<QtPushButton *>()) {
            if (button->text() == QString::fromUtf8(texts[index]))
                press(button, button->rect().center());
        }
        // Disconnecting before the depth drops keeps later signals out of own. It also keeps the
        // lambda from outliving the locals it captures by reference.
        disconnect(recorder);
        --m_radioPressDepth;
        QCOMPARE(own, QVector<int>{index});
    }
    // Presses a top-level row of the all-projects tree as a user would.
    void clickGroup(int k)
    {
        // refresh lays the rows out again, so rowRect is current. A missing row, or one with an
        // empty rectangle, makes the click do nothing, so clicking a group the shown product lacks
        // has no effect.
        m_all->refresh();
        QtTreeWidgetItem *row = m_all->itemById(TreeItemId::topLevel(k));
        if (!row || row->rowRect.isEmpty())
            return;
        // The press goes to the private rows widget, 100 pixels in from the row's left edge and at
        // its vertical middle.
        press(m_all->findChild<QtTreeWidgetPrivate *>(), QPoint(row->rowRect.left() + 100, row->rowRect.center().y()));
    }
    // The text of the shared toast, whether it is shown or hidden; tests that care whether it
    // shows check isVisible themselves.
    QString tip() const { return QtMessageTip::instance()->text(); }
    // Shows "-", so a test sees whether a tip came after it. Timed, since an
    // untimed toast is hidden by the timer of a toast shown before it (the
    // listing's "正在加载数据..." of 1500 ms), which a loaded machine lets run out.
    static void markTip() { QtMessageTip::instance()->showMessage(QStringLiteral("-"), 3600 * 1000); }

    // A row of tree by its project path (or its name for a top-level row).
    static QtTreeWidgetItem *rowByPath(const QtTreeWidget *tree, const QString &path)
    {
        // Only ids 1 to 63 are searched, and the first row whose name matches wins. For children
        // the name is the project path; for top-level rows it is the group's name or the search
        // row's path.
        for (int k = 1; k < 64; ++k) {
            QtTreeWidgetItem *row = tree->itemById(TreeItemId::topLevel(k));
            if (!row)
                continue;
            if (row->name == path)
                return row;
            for (QtTreeWidgetItem *child : row->children()) {
                if (child->name == path)
                    return child;
            }
        }
        return nullptr;
    }
    // Presses a row's tool button as the tree reports it.
    void pressTool(QtTreeWidget *tree, const QString &path, int key)
    {
        // The signal is emitted directly, so no geometry is involved. QVERIFY2 returns only from
        // this helper, and the caller goes on with the failure already recorded.
        QtTreeWidgetItem *row = rowByPath(tree, path);
        QVERIFY2(row, qPrintable(path));
        emit tree->signalItemToolBtnClicked(row, key);
    }
    void pressDownloadChecked()
    {
        // The button is found by its label, the one that downloads the ticked projects, and
        // pressed.
        for (QtPushButton *button : m_view->findChildren<QtPushButton *>()) {
            if (button->text() == QStringLiteral("下载已勾选资料"))
                press(button, button->rect().center());
        }
    }

    // Message boxes asked since init: "type|title|text".
    QStringList m_asked;
    // Answers every box with answer (1 OK, 0 Cancel), after meanwhile ran
    // inside the box's modal loop.
    void answerBoxes(int answer, std::function<void()> meanwhile = {})
    {
        // Replaces the hook of any earlier call, with answer and meanwhile copied into it. Each
        // box is logged before meanwhile runs and before it is answered.
        QtMessageBox::setTestHook([this, answer, meanwhile](QtMessageBox *box) {
            // The type is written as its number, the way overwriteQuestion and the delete box in
            // clearRefused_data build it.
            m_asked << QStringLiteral("%1|%2|%3").arg(box->messageType()).arg(box->title(), box->text());
            if (meanwhile)
                meanwhile();
            if (answer == 1)
                box->accept();
            else
                box->reject();
        });
    }
    static QString overwriteQuestion()
    {
        // The Confirm box that warns a download will overwrite local changes; rowDownload and
        // downloadChecked expect it exactly.
        return QStringLiteral("%1|提示|同步到远端最新版将会覆盖本地已修改的内容，请注意备份，确定要继续吗？")
            .arg(int(QtMessageBox::Confirm));
    }

    QString workspace(const QString &relative) const
    {
        return m_fixture->workspacePath() + QLatin1Char('/') + relative;
    }
    // A folder beside the workspace, under the same temporary root, for paths that lead out of the
    // workspace.
    QString outsidePath() const { return m_root.path() + QStringLiteral("/outside"); }
    // Every entry of the workspace and the outside folder, links not followed.
    QStringList snapshot() const
    {
        // Both trees are compared whole, so a clear that deleted or changed anything in or beside
        // the workspace would show up in the comparison.
        return treeSnapshot(m_fixture->workspacePath()) + treeSnapshot(outsidePath());
    }
    // Search rows with canned paths, names and addresses ("path|name|url" each).
    void searchCanned(const QStringList &rows)
    {
        // The "|" separators of each row become the listing's field separator, one line per row. A
        // path holding "|" cannot be given this way.
        QByteArray output;
        for (const QString &row : rows)
            output += row.split(QLatin1Char('|')).join(QLatin1String(RepoListOutput::kFieldSeparator)).toUtf8() + '\n';
        setCannedOutput(output);
        // The canned output answers this one search. It is then deleted and the logged run
        // dropped, so the test starts from an empty log and later runs reach the real tool.
        m_view->searchResources(QStringLiteral("canned"));
        QFile::remove(cannedPath());
        takeRuns();
    }

    // Calls poll every few milliseconds while events are delivered (in the
    // view's pauses) until it returns true or scope dies.
    static void whileWaiting(QObject *scope, std::function<bool()> poll)
    {
        // The timer is a child of scope and dies with it, so a scope local to a test stops polling
        // before the locals the poll reads go away.
        auto *timer = new QTimer(scope);
        // Ticks arrive only while events are processed, that is in the view's pauses and in QTRY
        // waits. A poll that never returns true keeps running until scope dies.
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
        // The expected paths per group come from the fixture, keyed by the group's tag; a project
        // with no path is listed by its name.
        const ProductInfo product = ProductInfo::fromJson(m_view->productObject());
        QMap<QString, QStringList> pathsOfGroup;
        for (const RepoFixture::Project &project : m_fixture->projects()) {
            for (const QString &group : project.groups)
                pathsOfGroup[group] << (project.path.isEmpty() ? project.name : project.path);
        }
        QStringList problems;
        for (const QtTreeWidget *tree : {m_all, m_downloaded}) {
            QSet<QString> seen;
            // Only top-level ids 1 to 15 are checked. Row k must be the product's group of index k
            // - 1 and carry that group's name.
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
                    // seen spans every group of one tree, but a repeat is a problem only in the
                    // all-projects tree. common/sdk, for one, belongs to both groups of board A.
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
        // An empty start page keeps the browser from loading anything when it starts.
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
        QVERIFY(m_root.isValid());
        m_fixture = std::make_unique<RepoFixture>(m_root.path());
        QVERIFY2(m_fixture->buildStandard(), qPrintable(m_fixture->errorString()));
        QVERIFY(m_fixture->installTool());
        // The tool's path inside the installation; toolDir takes its folder from the same
        // executable name.
        const QString tool = m_fixture->installationPath() + QLatin1Char('/') + Platform::executableName(Platform::kRepoTool);
        // The installed tool is replaced by the logging wrapper, whose path comes in as a build
        // definition, so every run below is logged.
        QVERIFY(QFile::remove(tool));
        QVERIFY(QFile::copy(QStringLiteral(KORVAN_LOGGING_REPO_TOOL), tool));
        {
            // Sites and client link on loopback: a page that is loaded goes nowhere.
            QSettings deploy(m_fixture->installationPath() + QLatin1Char('/') + QLatin1String(kDeploymentFileName),
                             QSettings::IniFormat);
            // The values are written when deploy is destroyed at the closing brace, before
            // initAppEnvironment reads them. The comparison after that shows they were read.
            deploy.beginGroup(QLatin1String(kDeploymentGroup));
            deploy.setValue(QStringLiteral("GiteePrefix"), QStringLiteral("http://127.0.0.1:9/gitee"));
            deploy.setValue(QStringLiteral("GithubPrefix"), QStringLiteral("http://127.0.0.1:9/github"));
            deploy.setValue(QStringLiteral("ClientDownloadLink"), QStringLiteral("http://127.0.0.1:9/client"));
        }
        initAppEnvironment(m_fixture->installationPath());
        QCOMPARE(deployment().giteePrefix, QStringLiteral("http://127.0.0.1:9/gitee"));
        QVERIFY(m_fixture->initWorkspace());
        // Checks board-a/docs out before any view exists, which is why it shows as synced in the
        // tests below.
        QCOMPARE(m_fixture->runTool({QStringLiteral("sync"), QStringLiteral("board-a/docs")}), 0);

        // The catalogue lies in the manifests folder of the workspace's repository folder. Its
        // first category holds the two boards, and its second the product kept in m_flashTool.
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
        // Drops runs and canned output left by an earlier test, and resets the busy and login
        // flags that the view's operations read and set.
        takeRuns();
        QFile::remove(cannedPath());
        g_catalogBusy = false;
        g_isLoggedIn = true;
        m_asked.clear();
        // A box nobody expected is answered with Cancel and shows up in m_asked.
        answerBoxes(0);
        makeView();
    }
    void cleanup()
    {
        m_view.reset();
        QtMessageBox::setTestHook(nullptr);
        // Switches that single tests turn on go back off for the next test.
        g_systemWebView = false;
        g_customGitUrl = false;
        // Browser windows a test opened are deleted, so none of them stays shown into the next
        // test.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QtWebBrowser *>(window))
                delete window;
        }
    }

    void construction()
    {
        // Five tabs, the groups page current, and no command run by construction alone.
        QCOMPARE(m_tabBar->count(), 5);
        QCOMPARE(m_tabBar->currentIndex(), int(ProductWidget::GroupsPage));
        QCOMPARE(m_tabBar->height(), 26);
        QCOMPARE(m_view->currentPage(), int(ProductWidget::GroupsPage));
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::AllProjectsTree));
        QVERIFY(m_view->findChild<QWidget *>(QStringLiteral("widgetProductSelect")));
        QVERIFY(m_view->productObject().isEmpty());
        QVERIFY(takeRuns().isEmpty());
        QStringList titles;
        for (int id = 0; id < m_tabBar->count(); ++id)
            titles << m_tabBar->findChild<QButtonGroup *>()->button(id)->text();
        // The tab titles in order: product details, the projects, online documents, video
        // tutorials and cloud-drive links.
        QCOMPARE(titles, QStringList({"产品详情", "配套资料", "在线文档", "视频教程", "云盘资料"}));
    }

    // Each tree's empty text, and where its rows go: the search results sit
    // further left, as they have no group above them.
    void trees_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<int>("left");
        QTest::newRow("all projects") << "treeAllProjects" << "请同步资料清单获取最新资料信息~" << 10;
        QTest::newRow("downloaded") << "treeDownloaded" << "您还没下载任何资料，先去下载资料吧~" << 10;
        // Search rows start 5 pixels left of the tree and run 5 past its right edge.
        QTest::newRow("search results") << "treeSearch" << "未找到相关资源~" << -5;
    }
    void trees()
    {
        QFETCH(QString, name);
        QFETCH(QString, emptyText);
        QFETCH(int, left);
        QtTreeWidget *tree = m_view->findChild<QtTreeWidget *>(name);
        QCOMPARE(tree->emptyText(), emptyText);
        QCOMPARE(tree->emptyTextColour(), QStringLiteral("#999999"));
        // A search makes the search tree current; the other two trees are made current by a radio
        // and then a product load.
        if (tree == m_search) {
            m_view->searchResources(QStringLiteral("docs"));
        } else {
            selectRadio(tree == m_downloaded ? 1 : 0);
            m_view->loadProduct(m_boardA);
        }
        QCOMPARE(qobject_cast<QStackedWidget *>(tree->parentWidget())->currentWidget(), tree);
        tree->refresh();
        const QtTreeWidgetItem *first = tree->firstItem();
        QVERIFY(first);
        const QWidget *rows = tree->findChild<QtTreeWidgetPrivate *>();
        // The row is inset by left on each side. With rows 800 wide, a group tree's row is at x 10
        // and 780 wide, and a search row at x -5 and 810 wide; each is 45 high and starts at -1.
        QCOMPARE(first->rowRect, QRect(left, -1, rows->width() - 2 * left, 45));
    }

    // The link pages: their list style and row height, and the page title
    // that heads the share texts and titles the browser window.
    void linkLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<QString>("title");
        QTest::newRow("documents") << "listDocuments" << int(ProductWidget::DocumentsPage) << int(ListStyle::Links)
                                   << 45 << "在线文档";
        QTest::newRow("videos") << "listVideos" << int(ProductWidget::VideosPage) << int(ListStyle::Links) << 45
                                << "视频教程";
        // Cloud-link rows use their own style and are 85 high; the other two pages share the link
        // style at 45.
        QTest::newRow("cloud links") << "listCloudLinks" << int(ProductWidget::CloudLinksPage)
                                     << int(ListStyle::CloudLinks) << 85 << "云盘资料";
    }
    void linkLists()
    {
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(int, style);
        QFETCH(int, rowHeight);
        QFETCH(QString, title);
        m_view->loadProduct(m_boardA);
        QtListWidget *links = list(name.toLatin1().constData());
        // Each list sits on the stacked page whose index the tab bar uses, so pressing tab page
        // shows it.
        QCOMPARE(qobject_cast<QStackedWidget *>(links->parentWidget())->indexOf(links), page);
        press(m_tabBar->findChild<QButtonGroup *>()->button(page), QPoint(5, 5));
        QCOMPARE(m_view->currentPage(), page);
        QCOMPARE(links->listStyle(), style);
        const QtListWidgetItem *row = links->item(0);
        QCOMPARE(row->rowRect().height(), rowHeight);

        auto *rows = links->findChild<QtListWidgetPrivate *>();
        const int middle = row->rowRect().center().y();
        // The share and open buttons are found by their distance from the row's right edge, 15 and
        // 55 pixels, once hovering has made them show.
        auto hoverAndPress = [&](int fromRight) {
            move(rows, row->rowRect().center());
            rows->grab(); // the row's buttons take their places as it is painted
            press(rows, QPoint(row->rowRect().right() - fromRight, middle));
        };
        // Clearing first keeps an earlier test's clipboard from passing the check. The shared text
        // opens with the page title, a full-width colon and the row's title.
        QGuiApplication::clipboard()->clear();
        hoverAndPress(15); // share
        QVERIFY2(QGuiApplication::clipboard()->text().startsWith(title + QStringLiteral("：") + row->title()),
                 qPrintable(QGuiApplication::clipboard()->text()));
        hoverAndPress(55); // open
        QtWebBrowser *browser = QtWebBrowser::instance();
        // The browser window is the shared instance, and it is titled with the page title.
        QTRY_VERIFY(browser->isVisible());
        QCOMPARE(browser->titleBar()->findChild<QLabel *>(QStringLiteral("winTitle"))->text(), title);
    }

    void loadProduct_data()
    {
        QTest::addColumn<QJsonValue>("product");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<int>("page");
        QTest::newRow("a details link only: the details page")
            << json("{'productLink': 'http://127.0.0.1:9/only'}") << "0" << 0;
        // Groups win over the details link as the page shown first, while all three tabs that have
        // content show.
        QTest::newRow("groups and cloud links open on the groups")
            << json("{'productLink': 'http://127.0.0.1:9/p', 'repoGroup': [{'groupName': 'G', 'group': 'tools'}],"
                    "'cloudLink': [{'link': 'http://127.0.0.1:9/pan', 'code': 'x'}]}")
            << "0,1,4" << 1;
        // Without a details link or groups, the first visible tab, videos, is the one shown.
        QTest::newRow("videos before cloud links, no details tab")
            << json("{'cloudLink': [{'link': 'c'}], 'onlineViedeo': [{'videoName': 'v', 'link': 'l'}]}") << "3,4" << 3;
        // A tab shows when its array is not empty, even when its elements are skipped.
        QTest::newRow("arrays of skipped elements still show their tabs")
            << json("{'onlineDoc': [{}], 'repoGroup': [1]}") << "1,2" << 1;
        QTest::newRow("nothing at all: every tab hidden, details page")
            << json("{'productName': 'bare'}") << "" << 0;
        // An array, unlike the null value of nullProductChangesNothing, clears the view as an
        // empty product.
        QTest::newRow("not an object: read as an empty product") << json("[1, 2]") << "" << 0;
    }
    void loadProduct()
    {
        QFETCH(QJsonValue, product);
        QFETCH(QString, tabs);
        QFETCH(int, page);
        // Board A is loaded first, so there are rows and links to replace.
        m_view->loadProduct(m_boardA); // something to replace
        takeRuns();
        m_view->loadProduct(product);
        QCOMPARE(visibleTabs(), tabs);
        QCOMPARE(m_view->currentPage(), page);
        QCOMPARE(m_tabBar->currentIndex(), page);
        // Board A's rows are gone whatever the new product holds.
        QVERIFY(!m_all->containsPath(QStringLiteral("board-a/docs")));
        QVERIFY(m_downloaded->isEmpty());
        // Both sides come from the same reading of the product, so the lists together hold as many
        // rows as ProductInfo finds.
        QCOMPARE(list("listDocuments")->count() + list("listVideos")->count() + list("listCloudLinks")->count(),
                 ProductInfo::fromJson(product).documents.size() + ProductInfo::fromJson(product).videos.size()
                     + ProductInfo::fromJson(product).cloudLinks.size());
    }

    void nullProductChangesNothing()
    {
        m_view->loadProduct(m_boardA);
        const QStringList before = describe(m_all);
        takeRuns();
        // Nothing is run and nothing is cleared: the null value leaves board A in place, all five
        // tabs included.
        m_view->loadProduct(QJsonValue());
        QCOMPARE(describe(m_all), before);
        QCOMPARE(m_view->productObject(), m_boardA.toObject());
        QCOMPARE(visibleTabs(), QStringLiteral("0,1,2,3,4"));
        QVERIFY(takeRuns().isEmpty());
    }

    void firstGroupListedAtLoad()
    {
        m_view->loadProduct(m_boardA);
        // The -n listing reports which of the group's projects are checked out, which gives the
        // synced marks; the -a listing gives all of them. Only the first group is listed.
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|board-a", "list|-a|-g|board-a"}));
        // Ticked and listed, but not expanded; the second group waits for its first click.
        QCOMPARE(describe(m_all), QStringList({"10000 Board A 资料 checked",
                                               "  10001 board-a/docs board-a/docs checked synced",
                                               "  10002 board-a/example code board-a/examples checked",
                                               "  10003 common/sdk common/sdk checked",
                                               "20000 公共组件"}));
        // The project's address is kept in the row's group field; 0x10001 is the first child of
        // the first group.
        QCOMPARE(m_all->itemById(0x10000)->children().value(0x10001)->group, m_fixture->projectUrl("board-a/docs"));
        QCOMPARE(m_all->itemById(0x10000)->warning, QString());
        // The loading tip shown while the listing runs.
        QCOMPARE(tip(), QStringLiteral("正在加载数据..."));
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::AllProjectsTree));

        QtListWidget *documents = list("listDocuments");
        QCOMPARE(documents->count(), 1);
        // The first link is current after a load.
        QCOMPARE(documents->currentId(), 0);
        QCOMPARE(documents->item(0)->title(), QStringLiteral("Board A 手册"));
        QtListWidget *clouds = list("listCloudLinks");
        QCOMPARE(clouds->item(0)->title(), QStringLiteral("Board A 网盘"));
        QCOMPARE(clouds->item(0)->link(), QStringLiteral("http://127.0.0.1:9/pan/board-a#ab12"));
        // The details page loads the product's link and shares that same address.
        QCOMPARE(m_view->findChild<WebBrowser *>()->loadedUrl(), QStringLiteral("http://127.0.0.1:9/board-a"));
        QCOMPARE(m_view->findChild<WebBrowser *>()->shareText(), QStringLiteral("http://127.0.0.1:9/board-a"));
    }

    void groupExpansion()
    {
        m_view->loadProduct(m_boardA);
        takeRuns();
        // common/sdk is shown under the first group already, so "公共组件" gets nothing.
        clickGroup(2);
        // Listed now, on its first click, since it was never listed before.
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
        // Each output line, blank and malformed ones included, uses up a child id. p/two is the
        // fourth line, so it gets 0x10004, while the blank line and "bad line" show no row.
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
        // With the downloaded radio the search runs without -a, and only the checked-out
        // board-a/docs comes back.
        QTest::newRow("downloaded projects only") << 1 << "docs" << QByteArray() << "list|-r|docs"
                                                  << QStringList{"20000 board-a/docs synced"};
        QTest::newRow("no match") << 0 << "no such thing" << QByteArray() << "list|-a|-r|no such thing" << QStringList{};
        // The third line repeats path "a" and is dropped, so two rows and a count of 2 come back.
        // Search rows start at top-level id 2, as 20000 shows.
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
        // One run per search, scoped by the radio chosen before it.
        QCOMPARE(takeRuns(), QStringList{run});
        QCOMPARE(describe(m_search), rows);
        // The count in the tip is the number of rows shown: 2 for "all projects" and 0 for "no
        // match".
        QCOMPARE(tip(), QStringLiteral("搜索完成，总共查询到 %1 条记录！~").arg(rows.size()));
        QCOMPARE(m_view->lastSearchText(), text);
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::SearchTree));
        QCOMPARE(m_view->currentPage(), int(ProductWidget::GroupsPage));
        // The search page hides the tab bar but keeps the groups page as the current page.
        QVERIFY(m_tabBar->isHidden());
    }

    // The tip shown in every pause of a rebuild or a search, and after it.
    void tipsWhileBusy_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("during");
        QTest::addColumn<QString>("after"); // "" when the tip is hidden
        QTest::newRow("downloaded view rebuilt") << false << "正在加载数据，请稍后..." << "";
        QTest::newRow("search") << true << "正在执行搜索查询，请耐心等待..." << "搜索完成，总共查询到 2 条记录！~";
    }
    void tipsWhileBusy()
    {
        QFETCH(bool, search);
        QFETCH(QString, during);
        QFETCH(QString, after);
        m_view->loadProduct(m_boardA);
        // The listing's timed tip would hide an untimed one when it runs out.
        markTip();
        // Each tick records the tip if it shows, else "". A single tick with no tip, or with the
        // "-" mark shown, would put a second entry in the set.
        QSet<QString> seen;
        QObject scope;
        whileWaiting(&scope, [&] {
            seen << (QtMessageTip::instance()->isVisible() ? tip() : QString());
            return false;
        });
        if (search)
            m_view->searchResources(QStringLiteral("docs"));
        else
            m_view->rebuildDownloadedView();
        // The set holding only the busy tip needs at least one tick during the operation, and that
        // tip at every tick.
        QCOMPARE(seen, QSet<QString>{during});
        // After the rebuild the tip is hidden; after the search it reports the 2 rows found.
        QCOMPARE(QtMessageTip::instance()->isVisible() ? tip() : QString(), after);
    }

    void searchThenLoad()
    {
        m_view->searchResources(QStringLiteral("sdk"));
        // A product with no groups leaves the search page in place, its results and the hidden tab
        // bar included.
        m_view->loadProduct(json("{'onlineDoc': [{'linkName': 'd', 'link': 'l'}]}"));
        QVERIFY(m_tabBar->isHidden());
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::SearchTree));
        QCOMPARE(describe(m_search), QStringList{"20000 common/sdk synced"});

        // A product with groups brings back the all-projects tree and the tab bar.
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
        // In one row the flag is set by hand, to check that it is put back to its earlier value
        // rather than cleared.
        g_catalogBusy = busyBefore;
        bool busyDuring = false;
        // Looks at the flag in every pause, the rebuild's included.
        QObject scope; // no timer outlives the locals it reads
        whileWaiting(&scope, [&] {
            // Once the flag is seen set, busyDuring stays true.
            busyDuring = busyDuring || g_catalogBusy;
            return false;
        });
        m_view->loadProduct(m_boardA);
        QVERIFY(busyDuring);
        QCOMPARE(g_catalogBusy, busyBefore);
        // The first group's two listings come first, then one plain listing per group for the
        // downloaded tree: board-a, then common.
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|board-a", "list|-a|-g|board-a", "list|-g|board-a",
                                          "list|-g|common"}));
        // One row per group, checked-out projects only, unticked and synced.
        QCOMPARE(describe(m_downloaded), QStringList({"10000 Board A 资料",
                                                      "  10001 board-a/docs board-a/docs synced", "20000 公共组件"}));
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::DownloadedTree));
        // The rebuild hides its tip when it is done.
        QVERIFY(QtMessageTip::instance()->isHidden());
    }

    void rebuildAskedForDuringARebuildRunsAgain()
    {
        selectRadio(1);
        m_view->loadProduct(m_boardB);
        takeRuns();
        // The timer asks for a rebuild inside the pause of the one started below. It is not
        // dropped: the same listing runs twice, and the flag is clear after both.
        QTimer::singleShot(50, m_view.get(), &ProductWidget::rebuildDownloadedView);
        m_view->rebuildDownloadedView();
        QCOMPARE(takeRuns(), QStringList({"list|-g|board-b", "list|-g|board-b"}));
        // Board B has one group and none of its projects is checked out, so only the group row
        // shows.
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
        // resetView leaves the downloaded tree as it was.
        QVERIFY(!m_downloaded->isEmpty()); // not touched
        // All five tabs show again after a reset.
        QCOMPARE(visibleTabs(), QStringLiteral("0,1,2,3,4"));
    }

    // Another product is shown while the first group of one is being listed.
    void productLoadedDuringTheFirstListing()
    {
        // Fires 30 ms in, inside the pause of board A's first listing.
        QTimer::singleShot(30, m_view.get(), [this] { m_view->loadProduct(m_boardB); });
        m_view->loadProduct(m_boardA);
        // Only board B's listings are logged, so board A's listing never reached the tool.
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|board-b", "list|-a|-g|board-b"}));
        QCOMPARE(describe(m_all), QStringList({"10000 Board B 资料 checked", "  10001 board-b/docs board-b/docs checked",
                                               "  10002 common/sdk common/sdk checked"}));
        QCOMPARE(m_view->productObject(), m_boardB.toObject());
        // Board B has groups only, so the one visible tab is the groups tab.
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
        // Polls until the busy flag shows a rebuild under way, then acts; returning true makes it
        // act only once.
        whileWaiting(&scope, [&] {
            if (!g_catalogBusy)
                return false;
            // This selectRadio is nested in the rebuild's pause and is told apart by its depth, so
            // its own check still holds.
            if (showAllFirst)
                selectRadio(0);
            m_view->loadProduct(m_flashTool);
            return true;
        });
        m_view->loadProduct(m_boardA);
        QVERIFY(!g_catalogBusy);
        // When rebuilt for the new product, the downloaded tree shows the m_flashTool group
        // without children; after switching to all projects it stays empty.
        QCOMPARE(describe(m_downloaded), downloaded);
        // In both trees, the group rows and their children match the product now shown.
        QCOMPARE(inconsistencies(), QStringList());
    }

    void searchDuringASearch()
    {
        // The second search lands in the pause of the first.
        QTimer::singleShot(30, m_view.get(), [this] { m_view->searchResources(QStringLiteral("sdk")); });
        m_view->searchResources(QStringLiteral("docs"));
        // Only the second search reached the tool, and the first one's results never show.
        QCOMPARE(takeRuns(), QStringList({"list|-a|-r|sdk"}));
        QCOMPARE(describe(m_search), QStringList{"20000 common/sdk synced"});
        QCOMPARE(m_view->lastSearchText(), QStringLiteral("sdk"));
    }

    void groupClickedAgainDuringItsListing()
    {
        // The first group, tagged board-b, is listed at load, so the clicks fall into the second
        // group's listing.
        m_view->loadProduct(json("{'repoGroup': [{'groupName': 'A', 'group': 'board-b'}, {'groupName': 'T', 'group': 'tools'}]}"));
        takeRuns();
        // Collapse and expand it again while the first click's listing pauses.
        QTimer::singleShot(30, m_view.get(), [this] {
            // Neither of these two clicks may start another listing: only one pair of runs is
            // logged below.
            clickGroup(2);
            clickGroup(2);
        });
        clickGroup(2);
        QCOMPARE(takeRuns(), QStringList({"list|-n|-g|tools", "list|-a|-g|tools"}));
        // mid(3) skips the first group's row and its two children.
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
        // The view is deleted in the pause of the operation below. The raw pointer view keeps the
        // call going while m_view becomes null.
        QTimer::singleShot(30, this, [this] { m_view.reset(); });
        ProductWidget *view = m_view.get();
        if (operation == QLatin1String("load"))
            view->loadProduct(m_boardB);
        else if (operation == QLatin1String("rebuild"))
            view->rebuildDownloadedView();
        else
            view->searchResources(QStringLiteral("docs"));
        // The operation returned without its view and cleared the busy flag.
        QVERIFY(!m_view);
        QVERIFY(!g_catalogBusy);
        makeView(); // the next view works
        m_view->loadProduct(m_boardB);
        // Board B's group row and its two children.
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
        // A fixed seed makes every run take the same actions at the same offsets.
        QRandomGenerator random(11);
        QStringList problems;
        constexpr int kActions = 60;
        int done = 0;
        int when = 0;
        for (int i = 0; i < kActions; ++i) {
            // Each offset grows by 5 to 59 ms, so the 60 actions spread over at most about 3.5 s.
            when += int(random.bounded(5, 60));
            const auto &action = actions.at(int(random.bounded(actions.size())));
            // The timer is owned by scope. action refers to an element of actions, which outlives
            // the wait below.
            QTimer::singleShot(when, &scope, [&, i] {
                action();
                // Checked right after each action returns, while earlier actions may still be
                // paused around it.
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
        // Board A's group row with its three children, and the second group's row.
        QCOMPARE(describe(m_all).size(), 5);
        QCOMPARE(inconsistencies(), QStringList());
    }

    // Tree actions.

    void notSignedIn()
    {
        // Signed out, no download starts and no box opens; each press only shows the login tip.
        g_isLoggedIn = false;
        m_view->loadProduct(m_boardA);
        QSignalSpy downloads(m_view.get(), &ProductWidget::signalDownload);
        const QString loginFirst = QStringLiteral("请先登录平台账号，再下载资料！");
        // Both the group row and a project row refuse.
        for (const QString &path : {QStringLiteral("Board A 资料"), QStringLiteral("board-a/docs")}) {
            markTip();
            pressTool(m_all, path, TreeToolButton::Download);
            QCOMPARE(tip(), loginFirst);
        }
        markTip();
        pressDownloadChecked();
        QCOMPARE(tip(), loginFirst);
        QVERIFY(downloads.isEmpty());
        QVERIFY(m_asked.isEmpty());
    }

    void rowDownload_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("untick");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("asked");
        // Keys are "path#name", in the order the rows stand in the tree.
        const QStringList all{"board-a/docs#board-a/docs", "board-a/example code#board-a/examples", "common/sdk#common/sdk"};
        QTest::newRow("group with a downloaded child ticked: asked, accepted")
            << "Board A 资料" << QStringList() << 1 << all << true;
        QTest::newRow("the same rejected: nothing") << "Board A 资料" << QStringList() << 0 << QStringList() << true;
        // With board-a/docs unticked, no downloaded project stays ticked, so no question is asked
        // and the other two are downloaded.
        QTest::newRow("group without a downloaded child ticked: not asked")
            << "Board A 资料" << QStringList{"board-a/docs"} << 0 << QStringList(all.mid(1)) << false;
        // Unticking the group row leaves nothing ticked: no question and no signal.
        QTest::newRow("group with nothing ticked: nothing at all")
            << "Board A 资料" << QStringList{"Board A 资料"} << 1 << QStringList() << false;
        QTest::newRow("downloaded project: asked") << "board-a/docs" << QStringList() << 1 << QStringList(all.mid(0, 1)) << true;
        // A project row downloads its own project whether it is ticked or not. common/sdk is not
        // checked out, so no question is asked.
        QTest::newRow("project not downloaded, ticked or not: not asked")
            << "common/sdk" << QStringList{"common/sdk"} << 0 << QStringList(all.mid(2)) << false;
    }
    void rowDownload()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, untick);
        QFETCH(int, answer);
        QFETCH(QStringList, keys);
        QFETCH(bool, asked);
        m_view->loadProduct(m_boardA);
        for (const QString &path : untick)
            rowByPath(m_all, path)->setChecked(false);
        answerBoxes(answer);
        QSignalSpy downloads(m_view.get(), &ProductWidget::signalDownload);
        pressTool(m_all, row, TreeToolButton::Download);
        // The question comes only when a checked-out project is among those to be downloaded.
        QCOMPARE(m_asked, asked ? QStringList{overwriteQuestion()} : QStringList());
        QCOMPARE(downloads.size(), keys.isEmpty() ? 0 : 1);
        // The signal's first argument is the list of keys.
        if (!keys.isEmpty())
            QCOMPARE(downloads.first().first().toStringList(), keys);
    }

    void downloadChecked_data()
    {
        QTest::addColumn<bool>("searchPage");
        QTest::addColumn<QStringList>("toggle"); // rows whose tick is flipped first
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("asked");
        const QStringList boardA{"board-a/docs#board-a/docs", "board-a/example code#board-a/examples",
                                 "common/sdk#common/sdk"};
        QTest::newRow("all projects, a downloaded child ticked: asked") << false << QStringList() << 1 << boardA << true;
        QTest::newRow("the same rejected: nothing") << false << QStringList() << 0 << QStringList() << true;
        QTest::newRow("all projects, nothing ticked")
            << false << QStringList{"Board A 资料"} << 1 << QStringList() << false;
        // The toggles tick two search rows. Keys come in tree order, board-a before board-b, and
        // no question is asked even though board-a/docs is checked out.
        QTest::newRow("search page, a downloaded project ticked: not asked")
            << true << QStringList{"board-b/docs", "board-a/docs"} << 0
            << QStringList{"board-a/docs#board-a/docs", "board-b/docs#board-b/docs"} << false;
        QTest::newRow("search page, nothing ticked") << true << QStringList() << 1 << QStringList() << false;
    }
    void downloadChecked()
    {
        QFETCH(bool, searchPage);
        QFETCH(QStringList, toggle);
        QFETCH(int, answer);
        QFETCH(QStringList, keys);
        QFETCH(bool, asked);
        m_view->loadProduct(m_boardA);
        if (searchPage)
            m_view->searchResources(QStringLiteral("docs"));
        QtTreeWidget *tree = searchPage ? m_search : m_all;
        for (const QString &path : toggle) {
            QtTreeWidgetItem *row = rowByPath(tree, path);
            row->setChecked(!row->isChecked());
        }
        answerBoxes(answer);
        QSignalSpy downloads(m_view.get(), &ProductWidget::signalDownload);
        markTip();
        pressDownloadChecked();
        QCOMPARE(m_asked, asked ? QStringList{overwriteQuestion()} : QStringList());
        QCOMPARE(downloads.size(), keys.isEmpty() ? 0 : 1);
        if (!keys.isEmpty())
            QCOMPARE(downloads.first().first().toStringList(), keys);
        const bool nothingTicked = keys.isEmpty() && !asked;
        // With nothing ticked, a tip asks the user to choose what to download; otherwise the "-"
        // mark stays.
        QCOMPARE(tip(), nothingTicked ? QStringLiteral("请选择需要下载的资源") : QStringLiteral("-"));
    }

    void clearLocalCopy_data()
    {
        QTest::addColumn<bool>("fromDownloadedTree");
        QTest::addColumn<bool>("userRepository"); // the user made one in the checkout
        QTest::newRow("a project of the all-projects tree") << false << false;
        QTest::newRow("the downloaded tree, rebuilt while the box is open") << true << false;
        QTest::newRow("a repository of the user's in the checkout") << true << true;
    }
    void clearLocalCopy()
    {
        QFETCH(bool, fromDownloadedTree);
        QFETCH(bool, userRepository);
        // Checks board-b/docs out so that all three of its places exist: the object store, the
        // project metadata and the checkout.
        QCOMPARE(m_fixture->runTool({QStringLiteral("sync"), QStringLiteral("board-b/docs")}), 0);
        const QString repo = QLatin1String(WorkspaceLayout::kRepoDir) + QLatin1Char('/');
        const QStringList places{
            workspace(repo + QLatin1String(WorkspaceLayout::kObjectsDir) + QStringLiteral("/board-b/docs.git")),
            workspace(repo + QLatin1String(WorkspaceLayout::kProjectsDir) + QStringLiteral("/board-b/docs.git")),
            workspace(QStringLiteral("board-b/docs"))};
        for (const QString &place : places)
            QVERIFY2(QFileInfo(place).isDir(), qPrintable(place));
        // What makes deleting hard: read-only files and folders, hidden
        // entries, and a link to a folder outside the workspace.
        const QString checkout = places.at(2);
        for (const QString &file : {QStringLiteral("/locked/inside.txt"), QStringLiteral("/.hidden/.cache")}) {
            QVERIFY(QDir().mkpath(QFileInfo(checkout + file).absolutePath()));
            QFile created(checkout + file);
            QVERIFY(created.open(QIODevice::WriteOnly));
        }
        // The file comes first: once the folder is readable and executable only, its entries can
        // no longer be changed.
        QVERIFY(QFile::setPermissions(checkout + QStringLiteral("/locked/inside.txt"), QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(checkout + QStringLiteral("/locked"), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(outsidePath()));
        QFile keep(outsidePath() + QStringLiteral("/keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        // A link inside the checkout to the outside folder; clearing must remove the link but
        // leave keep.txt.
        QVERIFY(QFile::link(outsidePath(), checkout + QStringLiteral("/outside")));
        if (userRepository) {
            // A .git folder holding a HEAD file, inside the checkout at work/own.
            QFile head(checkout + QStringLiteral("/work/own/.git/HEAD"));
            QVERIFY(QDir().mkpath(QFileInfo(head).absolutePath()) && head.open(QIODevice::WriteOnly));
        }

        m_view->loadProduct(m_boardB);
        QtTreeWidget *tree = m_all;
        // The radio makes the downloaded tree current and builds it.
        if (fromDownloadedTree) {
            selectRadio(1);
            tree = m_downloaded;
        }
        QVERIFY(rowByPath(tree, QStringLiteral("board-b/docs"))->isDownloaded());
        takeRuns();
        // The project's download ends while the box is open: the downloaded
        // tree is rebuilt and the pressed row deleted.
        answerBoxes(1, [this, fromDownloadedTree] {
            if (fromDownloadedTree)
                m_view->SltDownloadingGroup(QStringLiteral("board-b/docs"));
        });
        pressTool(tree, QStringLiteral("board-b/docs"), TreeToolButton::ClearLocal);

        QCOMPARE(m_asked.size(), 1);
        // The delete box names the path inside its red font markup.
        QVERIFY(m_asked.first().startsWith(QStringLiteral("%1|删除确认|").arg(int(QtMessageBox::ConfirmDelete))));
        QVERIFY(m_asked.first().contains(QStringLiteral(">board-b/docs</font>")));
        for (const QString &place : places)
            QVERIFY2(!QFileInfo::exists(place) && !QFileInfo(place).isSymLink(), qPrintable(place));
        QVERIFY(QFileInfo::exists(outsidePath() + QStringLiteral("/keep.txt")));
        QCOMPARE(tip(), QStringLiteral("文件已清理完成!"));
        QVERIFY(QtWaitDialog::instance()->isHidden());
        // The downloaded tree's rebuild lists board B's one group, and the all-projects tree runs
        // nothing.
        QCOMPARE(takeRuns(), fromDownloadedTree ? QStringList{"list|-g|board-b"} : QStringList());
        // Still synced, but without its checkout no longer downloaded.
        const QtTreeWidgetItem *row = rowByPath(m_all, QStringLiteral("board-b/docs"));
        QVERIFY(row->synced);
        QVERIFY(!row->isDownloaded());
    }

    // Rows whose paths exist (the workspace itself, folders inside it and
    // beside it): a box that opens is accepted, so only the checks keep
    // them. "@" is the temporary folder.
    void clearRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("make"); // a folder below the temporary folder
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("asked");
        // The text expected in the delete box, with the path escaped and set in red.
        const QString deleteBox = QStringLiteral(
            "%1|删除确认|<p style=\"color:#000000;font-size:14px\">该操作将永久删除本地仓库："
            "<font style=\"color:#ff0000; font-size:14px;\">%2</font>,请慎重选择，是否继续？</p>")
            .arg(int(QtMessageBox::ConfirmDelete));
        QTest::newRow("empty path") << "" << "" << 1 << "";
        // "@" becomes the temporary root, so this is an absolute path to a real folder beside the
        // workspace.
        QTest::newRow("absolute path") << "@/outside/abs" << "outside/abs" << 1 << "";
        QTest::newRow("parent first") << "../outside" << "outside" << 1 << "";
        // The path names the real checkout of board-a/docs, yet its ".." keeps it from being
        // cleared.
        QTest::newRow("parent inside") << "board-a/../board-a/docs" << "" << 1 << "";
        QTest::newRow("dot inside") << "board-a/./docs" << "" << 1 << "";
        // A folder is made under the workspace with this name as written; the ".." between
        // backslashes refuses it all the same.
        QTest::newRow("parent between backslashes") << "a\\..\\b" << "workspace/a\\..\\b" << 1 << "";
        // The box shows the path with <, > and & escaped, and rejecting the box keeps the folder.
        QTest::newRow("markup in the path is shown as text; rejected")
            << "x<b>&y" << "workspace/x<b>&y" << 0 << deleteBox.arg(QStringLiteral("x&lt;b&gt;&amp;y"));
        QTest::newRow("rejected") << "board-a/docs" << "" << 0 << deleteBox.arg(QStringLiteral("board-a/docs"));
    }
    void clearRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, make);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        path.replace(QLatin1Char('@'), m_root.path());
        if (!make.isEmpty())
            QVERIFY(QDir().mkpath(m_root.path() + QLatin1Char('/') + make));
        // The canned search row carries the path under test, with board-a/docs as its name.
        searchCanned({path + QStringLiteral("|board-a/docs|u")});
        QVERIFY(rowByPath(m_search, path));
        const QStringList before = snapshot();
        answerBoxes(answer);
        pressTool(m_search, path, TreeToolButton::ClearLocal);
        QCOMPARE(m_asked, asked.isEmpty() ? QStringList() : QStringList{asked});
        // Nothing in or beside the workspace has changed, whether a box was asked or not.
        QCOMPARE(snapshot(), before);
        // Folders made for a row are removed, except outside, which is outsidePath.
        if (!make.isEmpty() && make != QLatin1String("outside"))
            QVERIFY(QDir(m_root.path() + QLatin1Char('/') + make).removeRecursively());
    }

    void openFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("make"); // below the temporary folder; a trailing "/" makes a folder
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("tip");
        QTest::newRow("an existing folder") << "board-a/docs" << "" << true << "-";
        // A missing folder opens nothing and shows no tip.
        QTest::newRow("missing: not downloaded, nothing") << "board-a/example code" << "" << false << "-";
        // An entry that is a file is not opened as a folder and gives the failure tip.
        QTest::newRow("a file, not a folder") << "afile" << "workspace/afile" << false << "打开路径失败！~";
        // The folder exists but lies beside the workspace, so it is refused with the failure tip.
        QTest::newRow("a folder beside the workspace") << "../outside" << "outside/" << false << "打开路径失败！~";
    }
    void openFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, make);
        QFETCH(bool, opened);
        QFETCH(QString, tip);
        const QString made = m_root.path() + QLatin1Char('/') + make;
        // A trailing "/" asks for a folder; any other make that is not empty becomes an empty
        // file.
        if (make.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(made));
        } else if (!make.isEmpty()) {
            QFile file(made);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        searchCanned({path + QStringLiteral("|n|u")});
        // Records the file-scheme URLs that the press sends to the desktop.
        UrlCatcher files({QStringLiteral("file")});
        markTip();
        pressTool(m_search, path, TreeToolButton::OpenFolder);
        // An opened folder is given as the local-file URL of its workspace path.
        QCOMPARE(files.urls, opened ? QList<QUrl>{QUrl::fromLocalFile(workspace(path))} : QList<QUrl>());
        QCOMPARE(this->tip(), tip);
        // Files made are removed; folders are left.
        if (!make.isEmpty() && !make.endsWith(QLatin1Char('/')))
            QVERIFY(QFile::remove(made));
    }

    void projectPages_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("tip");
        const QString gitee = QStringLiteral("http://127.0.0.1:9/gitee/astrel/sdk.git");
        const QString github = QStringLiteral("http://127.0.0.1:9/github/astrel/sdk.git");
        const QString own = QStringLiteral("http://127.0.0.1:9/own/sdk.git");
        using namespace TreeToolButton;
        // A GitHub address is moved onto the Gitee prefix, keeping what follows:
        // .../github/astrel/sdk.git becomes .../gitee/astrel/sdk.git.
        QTest::newRow("Gitee button, project on GitHub") << int(OpenGitee) << github << gitee << "-";
        QTest::newRow("Gitee button, project on Gitee: as it is") << int(OpenGitee) << gitee << gitee << "-";
        QTest::newRow("GitHub button, project on Gitee") << int(OpenGithub) << gitee << github << "-";
        QTest::newRow("GitHub button, project on GitHub: as it is") << int(OpenGithub) << github << github << "-";
        QTest::newRow("on neither site: as it is") << int(OpenGitee) << own << own << "-";
        QTest::newRow("its own address") << int(OpenRepoUrl) << own << own << "-";
        // file: and javascript: addresses open nothing and give the address error tip.
        QTest::newRow("a local file goes nowhere") << int(OpenRepoUrl) << "file:///etc/passwd" << "" << kUrlParseErrorTip;
        QTest::newRow("a script goes nowhere") << int(OpenGithub) << "javascript:alert(1)" << "" << kUrlParseErrorTip;
        // An empty address does nothing and shows no tip.
        QTest::newRow("no address: nothing") << int(OpenGitee) << "" << "" << "-";
    }
    void projectPages()
    {
        QFETCH(int, key);
        QFETCH(QString, url);
        QFETCH(QString, opened);
        QFETCH(QString, tip);
        // Pages go to the desktop rather than to the browser window.
        g_systemWebView = true;
        searchCanned({QStringLiteral("common/sdk|common/sdk|") + url});
        // Every scheme under test is caught, so an address that should have been refused would
        // show up in urls.
        UrlCatcher desktop({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                            QStringLiteral("javascript")});
        markTip();
        pressTool(m_search, QStringLiteral("common/sdk"), key);
        QCOMPARE(desktop.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QCOMPARE(this->tip(), tip);
    }

    void projectPagesInTheBrowserWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("loaded");
        using namespace TreeToolButton;
        // Without the system web view the browser window opens, titled after the button, or after
        // the project's path for its own address.
        QTest::newRow("Gitee") << int(OpenGitee) << "Gitee" << "http://127.0.0.1:9/gitee/astrel/sdk.git";
        QTest::newRow("GitHub") << int(OpenGithub) << "Github" << "http://127.0.0.1:9/github/astrel/sdk.git";
        QTest::newRow("own address, under the project's path")
            << int(OpenRepoUrl) << "common/sdk" << "http://127.0.0.1:9/github/astrel/sdk.git";
    }
    void projectPagesInTheBrowserWindow()
    {
        QFETCH(int, key);
        QFETCH(QString, title);
        QFETCH(QString, loaded);
        searchCanned({QStringLiteral("common/sdk|common/sdk|http://127.0.0.1:9/github/astrel/sdk.git")});
        pressTool(m_search, QStringLiteral("common/sdk"), key);
        QtWebBrowser *browser = QtWebBrowser::instance();
        QVERIFY(browser->isVisible());
        QCOMPARE(browser->titleBar()->findChild<QLabel *>(QStringLiteral("winTitle"))->text(), title);
        QCOMPARE(browser->page()->loadedUrl(), loaded);
        // Project pages have no share text.
        QCOMPARE(browser->page()->shareText(), QString());
    }

    // The demo's "GitHub" prefix is a git daemon: the button's address is
    // refused, and the browser window keeps the page and title it had.
    void refusedProjectPageLeavesTheBrowserWindow()
    {
        QtWebBrowser *browser = QtWebBrowser::instance();
        // Shown and hidden once, so the window has a page and a title for the refusal to leave
        // alone.
        browser->showUrl(QStringLiteral("http://127.0.0.1:9/gitee/astrel/sdk.git"), QStringLiteral("Gitee"), QString());
        browser->hide();
        searchCanned({QStringLiteral("common/sdk|common/sdk|git://127.0.0.1:9/astrel/sdk.git")});
        markTip();
        pressTool(m_search, QStringLiteral("common/sdk"), TreeToolButton::OpenGithub);
        QCOMPARE(tip(), kUrlParseErrorTip);
        QVERIFY(!browser->isVisible());
        QCOMPARE(browser->titleBar()->findChild<QLabel *>(QStringLiteral("winTitle"))->text(), QStringLiteral("Gitee"));
    }

    void share_data()
    {
        QTest::addColumn<int>("treePage");
        QTest::addColumn<QString>("header");
        // The header is the group's name and a colon on both group trees, and a fixed header on
        // the search page.
        QTest::newRow("all projects: the group's name") << int(ProductWidget::AllProjectsTree) << "G:";
        QTest::newRow("downloaded: the group's name") << int(ProductWidget::DownloadedTree) << "G:";
        QTest::newRow("search results: no group") << int(ProductWidget::SearchTree) << "资料分享:";
    }
    void share()
    {
        QFETCH(int, treePage);
        QFETCH(QString, header);
        const QString line = QStringLiteral("common/sdk|common/sdk|http://127.0.0.1:9/github/astrel/sdk");
        // On the group trees the radio index equals the tree page's number, so
        // selectRadio(treePage) picks the right tree.
        if (treePage == ProductWidget::SearchTree) {
            searchCanned({line});
        } else {
            selectRadio(treePage);
            // The canned line, with no newline, answers every listing of group g, so common/sdk
            // counts as checked out and shows in the downloaded tree as well.
            setCannedOutput(line.split(QLatin1Char('|')).join(QLatin1String(RepoListOutput::kFieldSeparator)).toUtf8());
            m_view->loadProduct(json("{'repoGroup': [{'groupName': 'G', 'group': 'g'}]}"));
        }
        QCOMPARE(m_view->currentTreePage(), treePage);
        QGuiApplication::clipboard()->clear();
        pressTool(treePage == ProductWidget::DownloadedTree ? m_downloaded
                  : treePage == ProductWidget::SearchTree   ? m_search
                                                            : m_all,
                  QStringLiteral("common/sdk"), TreeToolButton::Share);
        // The share text gives the path, the address on both sites derived from the one GitHub
        // address, and the client link set in initTestCase.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 header
                     + QStringLiteral("common/sdk\ngitee链接：http://127.0.0.1:9/gitee/astrel/sdk"
                                      "\ngithub链接：http://127.0.0.1:9/github/astrel/sdk"
                                      "\n下载[Korvan]客户端:http://127.0.0.1:9/client，获取更多资料！"));
        QCOMPARE(tip(), QStringLiteral("分享内容已复制到粘贴板！"));
    }

    void radioOnTheSearchPageSearchesAgain()
    {
        m_view->searchResources(QStringLiteral("docs"));
        takeRuns();
        selectRadio(1);
        // The downloaded radio repeats the last search without -a and keeps the search page.
        QCOMPARE(takeRuns(), QStringList{"list|-r|docs"});
        QCOMPARE(describe(m_search), QStringList{"20000 board-a/docs synced"});
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::SearchTree));
        selectRadio(0);
        // The all radio repeats it with -a.
        QCOMPARE(takeRuns(), QStringList{"list|-a|-r|docs"});
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::SearchTree));
    }

    void radioOutsideTheSearchPage()
    {
        const QStringList rebuild{"list|-g|board-a", "list|-g|common"};
        m_view->loadProduct(m_boardA);
        takeRuns();
        selectRadio(1); // the downloaded tree is empty: built now
        QCOMPARE(takeRuns(), rebuild);
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::DownloadedTree));
        selectRadio(1); // built and current: shown as it is
        QVERIFY(takeRuns().isEmpty());
        selectRadio(0);
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::AllProjectsTree));
        QVERIFY(takeRuns().isEmpty());
        // A download ends while all projects are shown: the next press of
        // either radio rebuilds, once.
        m_view->SltDownloadingGroup(QStringLiteral("board-a/examples"));
        // The end of a download only marks the downloaded tree out of date; nothing runs until a
        // radio is pressed.
        QVERIFY(takeRuns().isEmpty());
        selectRadio(0);
        QCOMPARE(takeRuns(), rebuild);
        QCOMPARE(m_view->currentTreePage(), int(ProductWidget::AllProjectsTree));
        // Rebuilt by the previous press, the downloaded tree is shown without running anything.
        selectRadio(1);
        QVERIFY(takeRuns().isEmpty());
    }

    void downloadingGroup()
    {
        m_view->loadProduct(m_boardA);
        const QtTreeWidgetItem *examples = rowByPath(m_all, QStringLiteral("board-a/example code"));
        // The project named board-a/examples has its checkout at board-a/example code.
        QVERIFY(!examples->synced);
        // A failed download that left its checkout behind counts as downloaded.
        QVERIFY(QDir().mkpath(workspace(QStringLiteral("board-a/example code"))));
        // The slot takes the project's name and marks its row synced, since its checkout folder
        // exists.
        m_view->SltDownloadingGroup(QStringLiteral("board-a/examples"));
        QVERIFY(examples->synced);
        QVERIFY(examples->isDownloaded());
        // The folder is removed so the workspace holds only what the fixture made.
        QVERIFY(QDir(workspace(QStringLiteral("board-a/example code"))).removeRecursively());

        // With the downloaded tree shown it is rebuilt at once.
        selectRadio(1);
        takeRuns();
        m_view->SltDownloadingGroup(QStringLiteral("board-a/docs"));
        // With the downloaded tree current, one listing per group runs at once.
        QCOMPARE(takeRuns(), QStringList({"list|-g|board-a", "list|-g|common"}));
        QCOMPARE(describe(m_downloaded), QStringList({"10000 Board A 资料",
                                                      "  10001 board-a/docs board-a/docs synced", "20000 公共组件"}));
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestProductWidget)
#include "tst_productwidget.moc"
