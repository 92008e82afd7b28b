// The main window against the real repository tool on the shared fixture:
// its widget tree, catalogue loading, navigation, the sync button, search,
// and the download road through its connections.
#include "appenvironment.h"
#include "cataloguereader.h"
#include "deployment.h"
#include "mainwindowprobe.h"
#include "qtlinkwidget.h"
#include "qtlistwidget.h"
#include "qtlistwidgetitem.h"
#include "qtmessagebox.h"
#include "qtmessagetip.h"
#include "qtpushbutton.h"
#include "qtrepocmd.h"
#include "qtrepodialog.h"
#include "qttitlebar.h"
#include "qtwebbrowser.h"
#include "repofixture.h"
#include "treetoolbutton.h"
#include "treerowlayout.h"
#include "urlcatcher.h"
#include "webbrowser.h"
#include "webenginetestmain.h"
#include "workspacelayout.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// One generous timeout for everything that waits on the repository tool, a catalogue load or the
// sync dialog.
constexpr int kSlowMs = 60000;

} // namespace

// Each test gets a new MainWindow from init, on a catalogue folder restored from the copy taken in
// initTestCase, and cleanup destroys it; the fixture, installation and workspace are built once
// for the whole run.
class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_root;
    std::unique_ptr<RepoFixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
    // Its window pointer is set to each new window in makeWindow, so one probe serves every test.
    MainWindowProbe m_probe;
    // An untouched copy of the fixture's catalogue folder, restored before each test because
    // catalogue() and truncatedCatalogueFile() rewrite that folder.
    QString m_catalogueCopy;

    QString catalogueDir() const
    {
        // The folder the window reads its categories from: workspace, then the repo, manifests and
        // catalogue folders.
        return m_fixture->workspacePath() + QLatin1Char('/') + WorkspaceLayout::kRepoDir + QLatin1Char('/')
               + WorkspaceLayout::kManifestsDir + QLatin1Char('/') + WorkspaceLayout::kCatalogueDir;
    }
    static void copyFolder(const QString &from, const QString &to)
    {
        // Clearing the target first means files or folders left by an earlier test do not survive;
        // only regular files are copied back, not subfolders.
        QDir(to).removeRecursively();
        QVERIFY(QDir().mkpath(to));
        for (const QFileInfo &file : QDir(from).entryInfoList(QDir::Files))
            QVERIFY(QFile::copy(file.absoluteFilePath(), to + QLatin1Char('/') + file.fileName()));
    }
    // Both are looked up by type on each call because the window creates them only when first
    // needed; syncDialog is null before the first sync.
    QtRepoCmd *runner() const { return m_window->findChild<QtRepoCmd *>(); }
    QtRepoDialog *syncDialog() const { return m_window->findChild<QtRepoDialog *>(); }

    // Runs the start slot again (as the sync button's reload does) and waits for the load.
    void reload()
    {
        // Comparing against the count taken before the call makes the wait end only when a load
        // started after this call finishes, not one that finished earlier.
        const int before = CatalogueLoads::count();
        // The slot is called by name through the meta-object, so SltInitApp must stay invokable;
        // otherwise invokeMethod returns false and the QVERIFY fails.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "SltInitApp"));
        QTRY_VERIFY_WITH_TIMEOUT(CatalogueLoads::count() > before, kSlowMs);
    }
    void makeWindow()
    {
        // The count is taken before construction because the new window loads the catalogue by
        // itself when it starts.
        const int before = CatalogueLoads::count();
        m_window = std::make_unique<MainWindow>();
        m_probe.window = m_window.get();
        // A fixed size gives the layout and splitter tests a known starting width.
        m_window->resize(1024, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(CatalogueLoads::count() > before, kSlowMs);
    }
    // Presses the address bar's sync button; a sync dialog that opens is
    // recorded and, should it hang, closed after the watchdog time.
    int pressSync()
    {
        int opened = 0;
        QTimer watch;
        // Polling every 5 ms, rather than checking once at the end, catches the dialog while it is
        // open, because the test later expects it hidden after a finished sync.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (syncDialog() && syncDialog()->isVisible())
                opened = 1;
        });
        watch.start(5);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // The dialog is made when the sync first needs it.
        connect(&watchdog, &QTimer::timeout, this, [this] {
            if (QtRepoDialog *dialog = syncDialog())
                dialog->reject();
        });
        watchdog.start(kSlowMs);
        // The signal is emitted directly; since the timers above can only fire in an event loop,
        // everything they record happens while this emit runs. The function returns 0 when the
        // dialog was never seen visible.
        emit m_probe.addressBar()->signalBtnClicked(QtAddressBar::BtnSync);
        return opened;
    }
    void pressDownloadList() const
    {
        // Every push button whose text matches exactly is pressed.
        for (QtPushButton *button : m_window->findChildren<QtPushButton *>()) {
            if (button->text() == QStringLiteral("下载列表"))
                MainWindowProbe::press(button, button->rect().center());
        }
    }
    // A task's id is used as the row index in the download list; the result is null when no task
    // of that name is queued. The download window must already exist because it is dereferenced.
    QtListWidgetItem *taskRow(const QString &name) const
    {
        DownloadWidget *downloads = MainWindowProbe::downloadWindow();
        const QtListWidget *list = downloads->findChild<QtListWidget *>();
        const DownloadQueue::Task *task = downloads->queue().findByName(name);
        return task ? list->item(task->id) : nullptr;
    }

private slots:
    void initTestCase()
    {
        // Installed before any window exists, so the first load is counted too.
        CatalogueLoads::install();
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
        QVERIFY(m_root.isValid());
        m_fixture = std::make_unique<RepoFixture>(m_root.path());
        QVERIFY2(m_fixture->buildStandard(), qPrintable(m_fixture->errorString()));
        QVERIFY(m_fixture->installTool());
        {
            // The inner scope ends the QSettings object, which writes the values to the file
            // before initAppEnvironment reads the installation.
            QSettings deploy(m_fixture->installationPath() + QLatin1Char('/') + QLatin1String(kDeploymentFileName),
                             QSettings::IniFormat);
            deploy.beginGroup(QLatin1String(kDeploymentGroup));
            // These hosts only need to appear in the texts and URLs that layout and help compare;
            // none of them has to answer.
            deploy.setValue(QStringLiteral("WebHost"), QStringLiteral("127.0.0.1:9"));
            deploy.setValue(QStringLiteral("ForumHost"), QStringLiteral("bbs.test.invalid"));
            deploy.setValue(QStringLiteral("ShopHost"), QStringLiteral("shop.test.invalid"));
            deploy.setValue(QStringLiteral("WikiHost"), QStringLiteral("127.0.0.1:9"));
            // The fixture's manifest URL points sync and download at the local repository.
            deploy.setValue(QStringLiteral("ManifestUrl"), m_fixture->manifestUrl());
        }
        initAppEnvironment(m_fixture->installationPath());
        QVERIFY(m_fixture->initWorkspace());
        m_catalogueCopy = m_root.path() + QStringLiteral("/catalogue-copy");
        // The copy is taken after initWorkspace so it holds the catalogue of the freshly set-up
        // workspace.
        copyFolder(catalogueDir(), m_catalogueCopy);
    }
    void init()
    {
        // The globals are reset before each window so that a change made by one test, such as help
        // turning on g_systemWebView, does not carry into the next.
        g_updateManifest = false;
        g_systemWebView = false;
        g_isLoggedIn = true;
        g_catalogBusy = false;
        copyFolder(m_catalogueCopy, catalogueDir());
        // A box nobody expected is cancelled and fails the test in cleanup.
        QtMessageBox::setTestHook([](QtMessageBox *box) {
            qWarning("unexpected box: %s", qPrintable(box->text()));
            box->reject();
        });
        // The window comes last because its start reads the catalogue folder restored above and
        // may show boxes.
        makeWindow();
    }
    void cleanup()
    {
        // The main window is destroyed first; the check below requires the parentless download
        // window to be gone with it.
        m_window.reset();
        QtMessageBox::setTestHook(nullptr);
        QVERIFY(!MainWindowProbe::downloadWindow());
    }

    void layout()
    {
        QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(QString::fromLatin1(m_window->metaObject()->className()), QStringLiteral("MainWindow"));
        const auto *titleBar = m_window->findChild<QtTitleBar *>();
        QVERIFY(titleBar);
        QCOMPARE(titleBar->titleBarType(), int(QtTitleBar::MainWindowTitle));
        QCOMPARE(titleBar->findChild<QLabel *>(QStringLiteral("winTitle"))->text(), QStringLiteral("Korvan"));

        // The title bar's own area: badge, separator, 设置, 帮助, separator.
        QStringList titleArea;
        // Push buttons add their text, with "+icon" when they carry an icon, and splitLine widgets
        // add their width; the badge adds no entry, only the two separators and the two buttons
        // do.
        for (QWidget *widget : titleBar->findChildren<QWidget *>()) {
            if (qobject_cast<QPushButton *>(widget))
                titleArea << static_cast<QPushButton *>(widget)->text() + (static_cast<QPushButton *>(widget)->icon().isNull() ? "" : "+icon");
            else if (widget->objectName() == QLatin1String("splitLine"))
                titleArea << QStringLiteral("|%1").arg(widget->width());
        }
        QCOMPARE(titleArea, (QStringList{"|1", "设置+icon", "帮助+icon", "|1"}));

        const auto *splitter = m_window->findChild<QSplitter *>();
        // A handle width of zero leaves no draggable gap between the two panels.
        QCOMPARE(splitter->handleWidth(), 0);
        QCOMPARE(splitter->orientation(), Qt::Horizontal);
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(0)->minimumWidth(), MainWindow::kLeftPanelMinWidth);
        QVERIFY(splitter->widget(0)->isAncestorOf(m_probe.productTree()));
        QVERIFY(splitter->widget(1)->isAncestorOf(m_probe.productView()));

        const QWidget *linkBar = m_window->findChild<QWidget *>(QStringLiteral("widgetBottomLink"));
        QVERIFY(linkBar);
        QCOMPARE(linkBar->height(), MainWindow::kLinkBarHeight);
        QStringList links;
        for (const QtLinkWidget *link : linkBar->findChildren<QtLinkWidget *>())
            links << link->label() + link->scheme() + link->link();
        // Each entry joins label, scheme and link; the hosts come from the deploy.ini written in
        // initTestCase, and only the shop link uses https.
        QCOMPARE(links, (QStringList{"官网:http://127.0.0.1:9", "论坛:http://bbs.test.invalid", "天猫:https://shop.test.invalid"}));

        // The download window is not there at start (it is made when first
        // needed); "下载列表" brings it up, a window without a parent.
        QVERIFY(!MainWindowProbe::downloadWindow());
        pressDownloadList();
        DownloadWidget *downloads = MainWindowProbe::downloadWindow();
        QVERIFY(downloads);
        QVERIFY(!downloads->parent());
        QVERIFY(downloads->isVisible());
        // Tips are centred on the main window.
        QtMessageTip::instance()->showMessage(QStringLiteral("提示"), 2000);
        QTRY_VERIFY(QtMessageTip::instance()->isVisible());
        // The tip's centre must match the main window's centre exactly.
        QCOMPARE(QtMessageTip::instance()->geometry().center(), m_window->geometry().center());
    }

    // The left panel keeps its 190 pixels however the window or the splitter is pulled.
    void leftPanelMinimum_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("leftSize");
        QTest::addColumn<int>("expected");
        // A left size below 190 is raised to the panel's minimum, 300 is kept as asked, and a
        // 300-pixel window still leaves the left panel at 190.
        QTest::newRow("splitter pulled to nothing") << 1024 << 0 << 190;
        QTest::newRow("splitter pulled to 100") << 1024 << 100 << 190;
        QTest::newRow("splitter pulled to 300") << 1024 << 300 << 300;
        QTest::newRow("window narrower than both panels want") << 300 << 300 << 190;
    }
    void leftPanelMinimum()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, leftSize);
        QFETCH(int, expected);
        auto *splitter = m_window->findChild<QSplitter *>();
        m_window->resize(windowWidth, 600);
        splitter->setSizes({leftSize, 2000});
        QTRY_COMPARE(splitter->widget(0)->width(), expected);
    }

    void catalogue_data()
    {
        // Each spec is split at its first '=', so JSON content may contain more '=' signs; content
        // "DIR" makes a folder instead of a file.
        QTest::addColumn<QStringList>("files"); // "name=content"; content DIR makes a folder; no files: no folder
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("product");

        // Only .json entries in name order count, so c.txt is ignored; the folder d.json is
        // unreadable but still takes 30000, which puts E at 40000.
        QTest::newRow("b, A, c.txt and an unreadable d.json: A and b by name, d uses up its id")
            << QStringList{"b.json={\"B\": [{\"productName\": \"b1\", \"productLink\": \"http://127.0.0.1:9/b1\"}]}",
                           "A.json={\"A\": [{\"productName\": \"a1\"}, {\"productName\": \"a2\"}]}",
                           "c.txt={\"C\": []}", "d.json=DIR", "e.json={\"E\": []}"}
            << QStringList{"10000 A expanded", "  10001 a1| selected", "  10002 a2|", "20000 B", "  20001 b1|http://127.0.0.1:9/b1",
                           "40000 E"}
            << "A>a1" << "a1";
        QTest::newRow("root keys Zeta and Alpha: the category is Alpha")
            << QStringList{"1.json={\"Zeta\": [{\"productName\": \"z\"}], \"Alpha\": [{\"productName\": \"a\"}]}"}
            << QStringList{"10000 Alpha expanded", "  10001 a| selected"} << "Alpha>a" << "a";
        // 1.json and 2.json use ids 10000 and 20000 without making rows, so Three becomes 30000.
        QTest::newRow("an empty object and an array root are skipped")
            << QStringList{"1.json={}", "2.json=[{\"X\": []}]", "3.json={\"Three\": [{\"productName\": \"t\"}]}"}
            << QStringList{"30000 Three expanded", "  30001 t| selected"} << "Three>t" << "t";
        QTest::newRow("an empty first category: expanded, named, nothing shown")
            << QStringList{"1.json={\"Empty\": []}", "2.json={\"Two\": [{\"productName\": \"t\"}]}"}
            << QStringList{"10000 Empty expanded", "20000 Two", "  20001 t|"} << "Empty" << "";
        QTest::newRow("a product without productLink")
            << QStringList{"1.json={\"One\": [{\"productName\": \"no link\", \"repoGroup\": []}]}"}
            << QStringList{"10000 One expanded", "  10001 no link| selected"} << "One>no link" << "no link";
        // With no folder the tree is empty, the address keeps its earlier value and the product
        // view is cleared.
        QTest::newRow("no catalogue folder: empty tree, the address stays")
            << QStringList{} << QStringList{} << "开发板>Board A" << "";
    }
    void catalogue()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, tree);
        QFETCH(QString, address);
        QFETCH(QString, product);
        // Every row starts from the standard catalogue restored in init, with Board A shown.
        QCOMPARE(m_probe.address(), QStringLiteral("开发板>Board A"));

        // The whole folder goes; it is made again only when the row lists files, so the last row
        // tests a missing folder.
        QDir(catalogueDir()).removeRecursively();
        if (!files.isEmpty())
            QVERIFY(QDir().mkpath(catalogueDir()));
        for (const QString &spec : qAsConst(files)) {
            const QString name = spec.section(QLatin1Char('='), 0, 0);
            const QString content = spec.section(QLatin1Char('='), 1);
            if (content == QLatin1String("DIR")) {
                QVERIFY(QDir(catalogueDir()).mkdir(name));
                continue;
            }
            QFile file(catalogueDir() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        reload();
        QCOMPARE(m_probe.describeTree(), tree);
        QCOMPARE(m_probe.address(), address);
        // The view was reset: nothing is listed unless a product was shown.
        auto *all = m_probe.productView()->findChild<QtTreeWidget *>(QStringLiteral("treeAllProjects"));
        if (product.isEmpty())
            QVERIFY(all->isEmpty());
        else
            QCOMPARE(m_probe.shownProduct(), product);
    }

    void startUp()
    {
        // The standard catalogue: the first product shown, its first group listed by the tool.
        QCOMPARE(m_probe.describeTree(),
                 (QStringList{"10000 开发板 expanded", "  10001 Board A|http://127.0.0.1:9/board-a selected",
                              "  10002 Board B|", "20000 工具", "  20001 Flash Tool|"}));
        QCOMPARE(m_probe.address(), QStringLiteral("开发板>Board A"));
        QCOMPARE(m_probe.shownProduct(), QStringLiteral("Board A"));
        auto *all = m_probe.productView()->findChild<QtTreeWidget *>(QStringLiteral("treeAllProjects"));
        // The tool lists the first group's projects after start, so the test waits until category
        // topLevel(1) of the product view has children.
        QTRY_VERIFY(all->itemById(TreeItemId::topLevel(1)) && !all->itemById(TreeItemId::topLevel(1))->children().isEmpty());
    }

    void clickRow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("product");
        QTest::newRow("a product of another category, once expanded") << "工具,Flash Tool" << "工具>Flash Tool" << "Flash Tool";
        QTest::newRow("another product of the same category") << "Board B" << "开发板>Board B" << "Board B";
        QTest::newRow("a category row changes nothing here") << "工具" << "开发板>Board A" << "Board A";
    }
    void clickRow()
    {
        QFETCH(QString, row);
        QFETCH(QString, address);
        QFETCH(QString, product);
        // Rows are pressed in order; "工具,Flash Tool" presses the category first so that its
        // product row can be reached.
        for (const QString &name : row.split(QLatin1Char(',')))
            QVERIFY(MainWindowProbe::pressRow(m_probe.productTree(), m_probe.productRow(name)));
        QTRY_COMPARE(m_probe.shownProduct(), product);
        QCOMPARE(m_probe.address(), address);
    }

    // A reload during the product view's listing pause frees the rows of the
    // click that is still running: nothing of the old rows is touched.
    void reloadDuringClick()
    {
        QTimer reloadSoon;
        reloadSoon.setSingleShot(true);
        // The 0 ms timer fires at the first event loop pass after the press has started, so the
        // queued reload runs while the click is still waiting.
        connect(&reloadSoon, &QTimer::timeout, this, [this] {
            QMetaObject::invokeMethod(m_window.get(), "SltInitApp", Qt::QueuedConnection);
        });
        reloadSoon.start(0);
        const int before = CatalogueLoads::count();
        QVERIFY(MainWindowProbe::pressRow(m_probe.productTree(), m_probe.productRow(QStringLiteral("Board B"))));
        QTRY_VERIFY_WITH_TIMEOUT(CatalogueLoads::count() > before, kSlowMs);
        // After the reload the start state returns, with Board A shown and not the Board B that
        // was clicked.
        QTRY_COMPARE(m_probe.shownProduct(), QStringLiteral("Board A"));
        QCOMPARE(m_probe.describeTree().first(), QStringLiteral("10000 开发板 expanded"));
    }

    void syncButton()
    {
        // A new category on the remote side arrives through the sync dialog and a reload.
        QVERIFY(m_fixture->commitFiles(QLatin1String(RepoFixture::kManifestName),
                                       {{QStringLiteral("sys_groups/03_new.json"), "{\"新品\": [{\"productName\": \"N\"}]}"}}));
        const int before = CatalogueLoads::count();
        QCOMPARE(pressSync(), 1);
        QVERIFY(CatalogueLoads::count() > before);
        QVERIFY(!syncDialog()->isVisible());
        // mid(5) skips the five standard rows, two categories and three products, so the new
        // category must come third with id 30000.
        QCOMPARE(m_probe.describeTree().mid(5), (QStringList{"30000 新品", "  30001 N|"}));
        QCOMPARE(m_probe.address(), QStringLiteral("开发板>Board A"));
    }

    void syncWhileBusy()
    {
        // A download in the form "path#name" keeps the runner busy, so the sync below is refused.
        emit m_probe.productView()->signalDownload({QStringLiteral("board-b/docs#board-b/docs")});
        QVERIFY(runner()->isCommandRunning());
        const int before = CatalogueLoads::count();
        // While the runner is busy, no dialog opens and no load happens; a tip is shown instead.
        QCOMPARE(pressSync(), 0);
        QCOMPARE(CatalogueLoads::count(), before);
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("当前程序正在执行命令，请稍后在试..."));
        QVERIFY(QtMessageTip::instance()->isVisible());
        // The test waits for the tool to finish before cleanup destroys the window.
        QTRY_VERIFY_WITH_TIMEOUT(!runner()->isCommandRunning(), kSlowMs);
    }

    void search()
    {
        QString addressWhenSearched;
        QTimer poll;
        // The poll can fire only while the search handling below runs an event loop; it records
        // the address at the first moment the view has taken the text "docs".
        connect(&poll, &QTimer::timeout, this, [&] {
            if (addressWhenSearched.isEmpty() && m_probe.productView()->lastSearchText() == QLatin1String("docs"))
                addressWhenSearched = m_probe.address();
        });
        poll.start(1);
        QLineEdit *edit = m_probe.addressBar()->searchEdit();
        edit->setText(QStringLiteral("docs"));
        QTest::keyClick(edit, Qt::Key_Return);
        // The address already reads the search result title when the search reaches the view, not
        // only afterwards.
        QCOMPARE(addressWhenSearched, QStringLiteral("搜索结果"));
        QCOMPARE(m_probe.address(), QStringLiteral("搜索结果"));
        QCOMPARE(m_probe.productView()->currentTreePage(), int(ProductWidget::SearchTree));
        auto *results = m_probe.productView()->findChild<QtTreeWidget *>(QStringLiteral("treeSearch"));
        QVERIFY(!results->isEmpty());
    }

    void downloadList_data()
    {
        QTest::addColumn<QString>("before"); // hidden, minimised, minimised-maximised, behind
        QTest::addColumn<bool>("maximised");
        QTest::newRow("hidden: shown") << "hidden" << false;
        QTest::newRow("minimised: restored") << "minimised" << false;
        QTest::newRow("minimised while maximised: maximised again") << "minimised-maximised" << true;
        QTest::newRow("shown behind the main window: raised") << "behind" << false;
    }
    void downloadList()
    {
        QFETCH(QString, before);
        QFETCH(bool, maximised);
        // The window exists once it has been asked for; hidden again, as its
        // close button leaves it.
        QVERIFY(!MainWindowProbe::downloadWindow());
        pressDownloadList();
        DownloadWidget *downloads = MainWindowProbe::downloadWindow();
        QVERIFY(downloads);
        // The window is hidden first, as its close button leaves it, and then put into the state
        // named by before.
        downloads->hide();
        if (before == QLatin1String("minimised")) {
            downloads->showMinimized();
        } else if (before == QLatin1String("minimised-maximised")) {
            downloads->showMaximized();
            // The minimised flag is added on top of the maximised one, so bringing the window back
            // must restore it maximised.
            downloads->setWindowState(downloads->windowState() | Qt::WindowMinimized);
        } else if (before == QLatin1String("behind")) {
            downloads->show();
            m_window->raise();
            m_window->activateWindow();
        }
        // A second press must show the window, restore it from minimised and make it active,
        // whatever state it was in.
        pressDownloadList();
        QVERIFY(downloads->isVisible());
        QVERIFY(!downloads->isMinimized());
        QCOMPARE(downloads->isMaximized(), maximised);
        QTRY_VERIFY(downloads->isActiveWindow());
    }

    // A download button pressed on a tree row of the product view reaches the
    // download window, the runner and the real tool; the log and progress
    // fill, and the finished task rebuilds the downloaded tree.
    void downloadRoad()
    {
        ProductWidget *view = m_probe.productView();
        auto *all = view->findChild<QtTreeWidget *>(QStringLiteral("treeAllProjects"));
        const QString path = QStringLiteral("board-a/example code");
        QTRY_VERIFY(all->containsPath(path));
        // The row is looked up again on each call because the tree may rebuild its items once the
        // download finishes, so an earlier pointer cannot be used after that.
        const auto projectRow = [all, &path]() -> QtTreeWidgetItem * {
            for (QtTreeWidgetItem *child : all->itemById(TreeItemId::topLevel(1))->children()) {
                if (child->name == path)
                    return child;
            }
            return nullptr;
        };
        QtTreeWidgetItem *project = projectRow();
        // refresh lays out the rows; an empty rowRect means the project's group is collapsed.
        all->refresh();
        if (project->rowRect.isEmpty()) // the group is collapsed: open it as a user would
            QVERIFY(MainWindowProbe::pressRow(all, all->itemById(TreeItemId::topLevel(1))));
        QVERIFY(!project->rowRect.isEmpty());
        auto *treeView = all->findChild<QtTreeWidgetPrivate *>();
        // Hovered and painted, as on the screen, so its buttons are live.
        const QPoint onText(project->rowRect.left() + 100, project->rowRect.center().y());
        // A mouse move onto the row's text, followed by a paint through grab, makes the row
        // hovered as it would be on screen.
        QMouseEvent move(QEvent::MouseMove, onText, treeView->mapToGlobal(onText), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(treeView, &move);
        treeView->grab();
        // The Download button's rectangle is taken from TreeRowLayout for this row; downloadPoint
        // stays (0,0) when no button has the Download key.
        const auto buttons = TreeRowLayout::toolButtons(project->rowRect, false, 45, TreeRowLayout::buttonAreaWidth(g_customGitUrl),
                                                        g_customGitUrl);
        QPoint downloadPoint;
        for (const TreeButtonSlot &button : buttons) {
            if (button.key == TreeToolButton::Download)
                downloadPoint = button.rect.center();
        }
        QSignalSpy results(runner(), &QtRepoCmd::signalDownloadResult);
        QSignalSpy pressed(all, &QtTreeWidget::signalItemToolBtnClicked);
        MainWindowProbe::press(treeView, downloadPoint);
        // The single press must give exactly one tool-button signal.
        QCOMPARE(pressed.count(), 1);

        // The press made the download window, which took the runner's
        // reports first: connected after it (before any report is delivered),
        // each report is on the row already. Connected before it, all output
        // arriving in one piece (a busy machine) would be seen before the
        // row had it.
        DownloadWidget *downloads = MainWindowProbe::downloadWindow();
        QVERIFY(downloads);
        // progressSeen keeps the highest progress seen on the task row at an output report, -1
        // while the row has no maximum; the run must reach 100.
        qint64 progressSeen = -1;
        connect(runner(), &QtRepoCmd::signalDownloadResult, this, [&](const QString &, int state) {
            if (QtListWidgetItem *row = taskRow(QStringLiteral("board-a/examples")); row && state == RepoResultOutput)
                progressSeen = qMax(progressSeen, row->progressMax() > 0 ? row->progress() : -1);
        });
        QTRY_VERIFY(downloads->isVisible());
        QCOMPARE(downloads->queue().count(), 1);
        QtListWidgetItem *row = taskRow(QStringLiteral("board-a/examples"));
        QVERIFY(row);
        QTRY_VERIFY_WITH_TIMEOUT(downloads->queue().findByName(QStringLiteral("board-a/examples"))->state
                                     == DownloadState::Finished,
                                 kSlowMs);
        // The row is fetched again after the task has finished.
        row = taskRow(QStringLiteral("board-a/examples"));
        QVERIFY(row->displayLog().startsWith(QStringLiteral("开始下载：[board-a/examples]")));
        QVERIFY(row->displayLog().contains(QStringLiteral("repo sync has finished successfully.")));
        QCOMPARE(progressSeen, 100);
        // The last result reported by the runner must be success.
        QCOMPARE(results.last().at(1).toInt(), int(RepoResultSuccess));
        QVERIFY(QFileInfo::exists(m_fixture->workspacePath() + QStringLiteral("/board-a/example code/README.md")));

        // The product view heard of it: the project is synced and the downloaded tree shows it.
        QTRY_VERIFY(projectRow()->synced);
        QtPushButton *downloadedRadio = nullptr;
        for (QtPushButton *button : view->findChildren<QtPushButton *>()) {
            if (button->text() == QStringLiteral("显示已下载资料"))
                downloadedRadio = button;
        }
        // Pressing this button switches the view to the downloaded tree, which must come to hold
        // the project.
        MainWindowProbe::press(downloadedRadio, downloadedRadio->rect().center());
        auto *downloaded = view->findChild<QtTreeWidget *>(QStringLiteral("treeDownloaded"));
        QTRY_VERIFY_WITH_TIMEOUT(downloaded->itemById(TreeItemId::topLevel(1))
                                     && downloaded->itemById(TreeItemId::topLevel(1))->hasChildPath(QStringLiteral("board-a/example code")),
                                 kSlowMs);
    }

    // A key without a project name: the runner reports the configuration
    // error at once and the task fails, through the same connections.
    void configurationError()
    {
        QSignalSpy results(runner(), &QtRepoCmd::signalDownloadResult);
        // Nothing follows the '#', so the task has an empty name and every lookup below uses
        // QString().
        emit m_probe.productView()->signalDownload({QStringLiteral("broken/path#")});
        DownloadWidget *downloads = MainWindowProbe::downloadWindow();
        QVERIFY(downloads->isVisible());
        QVERIFY(downloads->queue().findByName(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(downloads->queue().findByName(QString())->state == DownloadState::Failed, kSlowMs);
        QCOMPARE(results.last().at(1).toInt(), int(RepoResultConfigError));
        QVERIFY(taskRow(QString())->displayLog().contains(QStringLiteral("当前资源配置错误，请重试！")));
        QVERIFY(!runner()->isCommandRunning());
    }

    // Through the real tool: of one run, a project downloads and one that
    // the manifest does not know fails. The bar counts both as ended; the
    // tip at the end says that a task failed.
    void runWithAFailureSaysSo()
    {
        const QString known = QStringLiteral("board-a/docs");
        const QString unknown = QStringLiteral("astrel/no-such-project");
        // Both keys are sent in one emit, so they run as one download run.
        emit m_probe.productView()->signalDownload(
            {QStringLiteral("board-a/docs#") + known, QStringLiteral("nowhere#") + unknown});
        DownloadWidget *downloads = MainWindowProbe::downloadWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QtMessageTip::instance()->text(), QStringLiteral("下载结束，1 个任务下载失败！"),
                                  kSlowMs);
        QCOMPARE(downloads->queue().findByName(known)->state, int(DownloadState::Finished));
        QCOMPARE(downloads->queue().findByName(unknown)->state, int(DownloadState::Failed));
        const auto *bar = downloads->findChild<QProgressBar *>(QStringLiteral("downloadTotalProgress"));
        // Both tasks count as ended, the failed one included, so the bar reads 2 of 2.
        QCOMPARE(bar->value(), 2);
        QCOMPARE(bar->maximum(), 2);

        // The next run, of the known project alone, ends well.
        emit m_probe.productView()->signalDownload({QStringLiteral("board-a/docs#") + known});
        QTRY_COMPARE_WITH_TIMEOUT(QtMessageTip::instance()->text(), QStringLiteral("已全部下载完成！"), kSlowMs);
    }

    // A catalogue file cut in half is skipped without a word to the user;
    // the other categories load, and the log counts what loaded.
    void truncatedCatalogueFile()
    {
        const QStringList entries = CatalogueReader::entries(catalogueDir());
        // At least two entries are needed so that a category remains after the first file is cut.
        QVERIFY(entries.size() >= 2);
        QCOMPARE(CatalogueLoads::lastLine(),
                 QStringLiteral("catalogue loaded from %1 entries, 0 skipped").arg(entries.size()));
        QFile file(entries.constFirst());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Cutting the first file in half leaves it invalid JSON.
        QVERIFY(file.resize(file.size() / 2));
        file.close();
        // The pattern is anchored at the start, and the path is escaped because it may contain
        // regex characters.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^catalogue: skipped %1: it is not valid JSON")
                                                    .arg(QRegularExpression::escape(entries.constFirst()))));
        reload();
        QCOMPARE(CatalogueLoads::lastLine(),
                 QStringLiteral("catalogue loaded from %1 entries, 1 skipped").arg(entries.size() - 1));
        QtTreeWidget *tree = m_probe.productTree();
        // The skipped file still takes its id, so the first category is gone and the second keeps
        // topLevel(2).
        QVERIFY(!tree->itemById(TreeItemId::topLevel(1)));
        QVERIFY(tree->itemById(TreeItemId::topLevel(2)));
    }

    void help()
    {
        QPushButton *helpButton = nullptr;
        for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("帮助"))
                helpButton = button;
        }
        QVERIFY(helpButton);
        // With the system web view on, help hands its URL to the desktop, where UrlCatcher records
        // it; the host is WikiHost from deploy.ini, over https.
        g_systemWebView = true;
        UrlCatcher catcher;
        helpButton->click();
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1:9/p/zqd-class/wiki/Home"))}));
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
