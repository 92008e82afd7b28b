// The main window's settings menu, tray icon and close button, under Xvfb
// with a notification area of the test's own (TrayHost) or without one.
#include "appenvironment.h"
#include "autostart.h"
#include "deployment.h"
#include "mainwindowprobe.h"
#include "menucommand.h"
#include "qtmessagetip.h"
#include "qttitlebar.h"
#include "qttranslations.h"
#include "qtupdatedialog.h"
#include "startup.h"
#include "trayhost.h"
#include "trayprotocol.h"
#include "urlcatcher.h"
#include "webbrowser.h"
#include "webenginetestmain.h"
#include "xcbclient.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QColorDialog>
#include <QDBusConnection>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Timeout in milliseconds for the QTRY waits that hang on slow work: the tray host registering,
// the window's catalogue load, and a window-manager close travelling through the X server.
constexpr int kSlowMs = 60000;

// Every entry of a menu, submenu entries indented: "text", "[x] text" or
// "[ ] text" for checkable ones, "+icon" when it has one, "-" for a separator.
QStringList describe(const QMenu *menu, const QString &indent = QString())
{
    // Actions are listed in menu order, so a QCOMPARE against an expected list checks order as
    // well as content, with separators kept in place.
    QStringList lines;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            lines << indent + QStringLiteral("-");
            continue;
        }
        QString line = indent;
        // Only checkable actions get a tick box, so a plain entry in an expected list never shows
        // "[ ]" and "[x]" always means a ticked group member.
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        line += action->text();
        if (!action->icon().isNull())
            line += QStringLiteral(" +icon");
        lines << line;
        // Recursing here puts each submenu's lines right under its title, two spaces deeper per
        // level, e.g. "联系我们" followed by "  官方论坛".
        if (action->menu())
            lines += describe(action->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

// The entry at path ("资源分享设置/只分享Gitee资源") of menu.
QAction *entry(const QMenu *menu, const QString &path)
{
    // The path is split on '/', so a segment can never contain a slash, and "a/b" means entry b
    // inside the submenu of entry a.
    const QStringList parts = path.split(QLatin1Char('/'));
    for (QAction *action : menu->actions()) {
        if (action->text() != parts.first())
            continue;
        if (parts.size() == 1)
            return action;
        // Only the first action whose text matches is followed; if it has no submenu the search
        // ends with nullptr and later actions with the same text are never tried.
        return action->menu() ? entry(action->menu(), parts.mid(1).join(QLatin1Char('/'))) : nullptr;
    }
    // No top-level text matched; entries() checks for this with QVERIFY, while the other tests
    // call trigger() on the result directly.
    return nullptr;
}

// True when what() asked the application to quit. Without a running
// application loop a quit only marks the thread, and the next event loop
// returns -1 at once; one pass of exec() clears the mark again.
bool askedToQuit(const std::function<void()> &what)
{
    what();
    QEventLoop probe;
    // The zero-delay timer ends the probe loop with 1 if it gets to run; a pending quit makes
    // exec() return before it does.
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
    const bool quit = probe.exec() == -1;
    if (quit) {
        // The second exec() consumes the pending quit, and the timer ends it with 0 at once;
        // without this pass every later event loop, QTRY waits included, would return immediately.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    return quit;
}

} // namespace

// QTest runs the private slots in declaration order, calling init before and cleanup after each
// test and feeding each test the rows of its _data slot; every test therefore gets a fresh
// MainWindow built from settings that are all off.
class TestMainWindowMenus : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    // Installation directory inside m_root; it holds the deployment file and is what
    // initAppEnvironment is given.
    QString m_installation;
    // The notification area the tray icon docks into; the no-tray rows of closing() reset it, and
    // cleanup creates it again.
    std::unique_ptr<TrayHost> m_tray;
    // Rebuilt for each test by init; ticksFollowTheStateAtStart throws that one away and builds
    // its own after changing the settings.
    std::unique_ptr<MainWindow> m_window;
    // Pointed at each new window in makeWindow, after afterBuilt has run.
    MainWindowProbe m_probe;

    // afterBuilt runs before the start slot can.
    void makeWindow(const std::function<void()> &afterBuilt = {})
    {
        // Taking the count before construction lets the wait below prove that this window's start
        // work ran, not an earlier window's.
        const int before = CatalogueLoads::count();
        m_window = std::make_unique<MainWindow>();
        // Called before show() and before any event processing (qWaitForWindowExposed is the
        // first), so whatever it sets is what the window's queued start work reads.
        if (afterBuilt)
            afterBuilt();
        m_probe.window = m_window.get();
        m_window->resize(1024, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Tests begin only after the start work has finished, so it cannot change globals or menus
        // in the middle of a test.
        QTRY_VERIFY_WITH_TIMEOUT(CatalogueLoads::count() > before, kSlowMs);
    }
    QPushButton *settingsButton() const
    {
        // The button is found by its label; if the label changes this returns nullptr, and
        // settingsMenu assumes it never does.
        for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("设置"))
                return button;
        }
        return nullptr;
    }
    // The settings menu as it is once it has opened (it is filled then).
    QMenu *settingsMenu() const
    {
        QMenu *menu = settingsButton()->menu();
        // Emitting aboutToShow fills the menu without opening a popup; a second emission adds
        // nothing (see ticksFollowTheStateAtStart), so calling this more than once is fine.
        emit menu->aboutToShow();
        return menu;
    }
    // The first QSystemTrayIcon found among the window's children.
    QSystemTrayIcon *tray() const { return m_window->findChild<QSystemTrayIcon *>(); }
    static QVariant stored(const char *key)
    {
        // The file is read again on each call, so the result shows what was written to disk rather
        // than the globals; a missing key gives an invalid QVariant, whose toString() is empty.
        QSettings config(g_configFile, QSettings::IniFormat);
        return config.value(QStringLiteral("Setting/") + QLatin1String(key));
    }
    // Settings globals and the file as they are, one line.
    static QString settingsNow()
    {
        // The four flags go through arg(int) as "1"/"0", joined without spaces; e.g. all off,
        // default colour and no colour key stored gives "0000 <colour> | false false false false "
        // with an empty last field.
        return QStringLiteral("%1%2%3%4 %5 | %6 %7 %8 %9 %10")
            .arg(g_updateManifest).arg(g_giteeOnly).arg(g_systemWebView).arg(g_quitApp).arg(g_highlightColor)
            .arg(stored(kKeyUpdateManifest).toString(), stored(kKeyGiteeOnly).toString(),
                 stored(kKeySystemWebView).toString(), stored(kKeyQuitApp).toString(), stored(kKeyHightColor).toString());
    }
    static void setAll(bool on)
    {
        // Globals and file are set together so each test starts with both agreeing; the colour and
        // autostart are left alone, and init resets them itself.
        g_updateManifest = g_giteeOnly = g_systemWebView = g_quitApp = on;
        for (const char *key : {kKeyUpdateManifest, kKeyGiteeOnly, kKeySystemWebView, kKeyQuitApp})
            writeSetting(QLatin1String(kSettingGroup), QLatin1String(key), on);
    }

private slots:
    void initTestCase()
    {
        // Installed before any window exists, so makeWindow's counts start from it.
        CatalogueLoads::install();
        // A blank start page keeps the built-in browser from loading anything while the tests run.
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
        QVERIFY(m_root.isValid());
        m_installation = m_root.path() + QStringLiteral("/workspace/Korvan");
        QVERIFY(QDir().mkpath(m_installation));
        {
            // The inner block destroys the QSettings, which writes the file, before
            // initAppEnvironment reads it.
            QSettings deploy(m_installation + QLatin1Char('/') + QLatin1String(kDeploymentFileName), QSettings::IniFormat);
            deploy.beginGroup(QLatin1String(kDeploymentGroup));
            // All hosts end in .invalid so none of them resolves; sites() expects https URLs built
            // from these values, and the forum keeps its port.
            deploy.setValue(QStringLiteral("WebHost"), QStringLiteral("www.test.invalid"));
            deploy.setValue(QStringLiteral("ForumHost"), QStringLiteral("bbs.test.invalid:8443"));
            deploy.setValue(QStringLiteral("ShopHost"), QStringLiteral("shop.test.invalid"));
            deploy.setValue(QStringLiteral("WikiHost"), QStringLiteral("wiki.test.invalid"));
            deploy.setValue(QStringLiteral("ContactEmail"), QStringLiteral("help@test.invalid"));
            // The update check asks a port where nobody listens.
            deploy.setValue(QStringLiteral("UpdateServer"), QStringLiteral("127.0.0.1"));
            deploy.setValue(QStringLiteral("UpdatePort"), QStringLiteral("9"));
        }
        // Called only once the deployment file exists on disk.
        initAppEnvironment(m_installation);
        // As the program's start does (applyApplicationIdentity).
        QVERIFY(installQtTranslations());
        // The tray host starts before any window, and the wait makes sure Qt sees it before the
        // first tray icon is made.
        m_tray = std::make_unique<TrayHost>();
        QVERIFY(m_tray->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kSlowMs);
        // A session bus without a StatusNotifierItem watcher: the XEmbed tray.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // The tests run against the XEmbed tray, which trayActivation relies on for how clicks are
        // reported.
        QVERIFY(!TrayProtocol::isStatusNotifierTray());
    }
    void init()
    {
        // With everything off, menus() expects each "on" choice unticked and each "off" choice
        // ticked.
        setAll(false);
        g_highlightColor = QLatin1String(kDefaultHighlightColor);
        AutoStart::setEnabled(false, g_appDirPath);
        makeWindow();
    }
    void cleanup()
    {
        // The window, and with it its tray icon, goes before the tray host is checked.
        m_window.reset();
        // Only the no-tray rows of closing() leave m_tray empty; the next test expects a
        // notification area again.
        if (!m_tray)
            m_tray = std::make_unique<TrayHost>();
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kSlowMs);
    }

    void menus()
    {
        // The email entry's text comes from the deployment file's ContactEmail, and the ticks
        // follow the all-off state set in init.
        QCOMPARE(describe(settingsMenu()),
                 (QStringList{"自动更新资料清单", "  [ ] 打开", "  [x] 关闭",
                              "资源分享设置", "  [x] 同时分享Gitee和Github", "  [ ] 只分享Gitee资源",
                              "浏览器设置", "  [ ] 使用系统浏览器", "  [x] 使用内置浏览器",
                              "开机启动", "  [ ] 开启", "  [x] 关闭",
                              "关闭面板时", "  [x] 隐藏到任务栏通知区域,不退出程序", "  [ ] 退出程序",
                              "-", "颜色配置", "检查更新", "问题反馈",
                              "联系我们", "  官方论坛", "  官方天猫", "  官方网站", "  邮箱:help@test.invalid",
                              "-", "退出"}));
        QVERIFY(tray()->isVisible());
        // The tray icon is expected to carry no tooltip.
        QVERIFY(tray()->toolTip().isEmpty());
        QVERIFY(!tray()->icon().isNull());
        QCOMPARE(describe(tray()->contextMenu()),
                 (QStringList{"检查更新 +icon", "帮助 +icon", "联系我们", "  官方论坛", "  官方天猫", "  官方网站", "-",
                              "退出 +icon"}));
    }

    // The ticks follow the settings as they are when the menu first opens.
    void ticksFollowTheStateAtStart_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("every setting on, autostart on") << true;
        QTest::newRow("every setting off, autostart off") << false;
    }
    void ticksFollowTheStateAtStart()
    {
        QFETCH(bool, on);
        // The window made by init is dropped because the settings must be in place before
        // construction.
        m_window.reset();
        setAll(on);
        AutoStart::setEnabled(on, g_appDirPath);
        // The start slot must not sync the manifest.
        makeWindow([] { g_updateManifest = false; });
        // Restored right after construction, so the menu still shows the manifest as on while the
        // start work saw it off.
        g_updateManifest = on;
        // Filled by the first press on the button, which opens it.
        QMenu *menu = settingsButton()->menu();
        // The menu stays empty until its first show; the filling is lazy.
        QVERIFY(menu->isEmpty());
        bool filledWhenShown = false;
        QTimer closer;
        // Pressing a button that has a menu runs the menu in a blocking loop; this 5 ms poll
        // records whether it was filled while visible and closes it, otherwise mouseClick would
        // never return.
        connect(&closer, &QTimer::timeout, menu, [&] {
            if (menu->isVisible()) {
                filledWhenShown = !menu->isEmpty();
                menu->close();
            }
        });
        closer.start(5);
        QTest::mouseClick(settingsButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), kSlowMs);
        QVERIFY(filledWhenShown);
        const int entries = menu->actions().size();
        emit menu->aboutToShow(); // opening it again adds nothing
        QCOMPARE(menu->actions().size(), entries);
        // With on=true each of these entries must be ticked, with on=false none of them.
        for (const QString &path : {QStringLiteral("自动更新资料清单/打开"), QStringLiteral("资源分享设置/只分享Gitee资源"),
                                    QStringLiteral("浏览器设置/使用系统浏览器"), QStringLiteral("开机启动/开启"),
                                    QStringLiteral("关闭面板时/退出程序")})
            QVERIFY2(entry(menu, path)->isChecked() == on, qPrintable(path));
    }

    // Each entry changes its global and config.ini at once; its group keeps one tick.
    void entries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("startOn");
        QTest::addColumn<QString>("settings"); // as settingsNow() gives them afterwards
        // The colour key is never stored in these rows, so each expected string ends in a space
        // followed by an empty field.
        const QString accent = QLatin1String(kDefaultHighlightColor);
        QTest::newRow("manifest sync on") << "自动更新资料清单/打开" << false << "1000 " + accent + " | true false false false ";
        // Starting all on, picking 关闭 turns off only the manifest flag: "0111" and "false true
        // true true" in the file.
        QTest::newRow("manifest sync off") << "自动更新资料清单/关闭" << true << "0111 " + accent + " | false true true true ";
        QTest::newRow("share Gitee only") << "资源分享设置/只分享Gitee资源" << false << "0100 " + accent + " | false true false false ";
        QTest::newRow("share both") << "资源分享设置/同时分享Gitee和Github" << true << "1011 " + accent + " | true false true true ";
        QTest::newRow("system browser") << "浏览器设置/使用系统浏览器" << false << "0010 " + accent + " | false false true false ";
        QTest::newRow("built-in browser") << "浏览器设置/使用内置浏览器" << true << "1101 " + accent + " | true true false true ";
        QTest::newRow("close quits") << "关闭面板时/退出程序" << false << "0001 " + accent + " | false false false true ";
        QTest::newRow("close hides") << "关闭面板时/隐藏到任务栏通知区域,不退出程序" << true
                                     << "1110 " + accent + " | true true true false ";
    }
    void entries()
    {
        QFETCH(QString, path);
        QFETCH(bool, startOn);
        QFETCH(QString, settings);
        // The menu is filled at the next line, after this, so its ticks show startOn rather than
        // init's all-off state.
        setAll(startOn);
        QAction *action = entry(settingsMenu(), path);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(settingsNow(), settings);
        const QList<QAction *> group = action->actionGroup()->actions();
        // The group is exclusive: exactly one member stays ticked after the change.
        QCOMPARE(std::count_if(group.cbegin(), group.cend(), [](QAction *a) { return a->isChecked(); }), 1);
        QVERIFY(action->isChecked());
        // Triggering the ticked member of an exclusive group does not untick it.
        action->trigger(); // again: still the one ticked
        QVERIFY(action->isChecked());
    }

    // Texts the table does not know do nothing, wherever they come from.
    void unknownTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("打开") << "打开";
        QTest::newRow("关闭") << "关闭";
        QTest::newRow("开启") << "开启";
        QTest::newRow("a submenu title") << "联系我们";
        // The trailing space makes it differ from the quit entry's text.
        QTest::newRow("exact entries are matched exactly") << "退出 ";
        QTest::newRow("case matters") << "github";
    }
    void unknownTexts()
    {
        QFETCH(QString, text);
        const QString before = settingsNow();
        // A marker value, so any copy made by the slot would show.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        UrlCatcher catcher;
        // A free-standing action carries the text, because none of these texts is a real entry
        // that could be triggered through the menu.
        QAction action(text);
        // The slot is called by name through the meta-object, in this thread, so it has finished
        // by the time askedToQuit probes for a quit.
        QVERIFY(!askedToQuit([&] { QMetaObject::invokeMethod(m_window.get(), "SltActionTrigger", Q_ARG(QAction *, &action)); }));
        QCOMPARE(settingsNow(), before);
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
        // Autostart, which init turned off, must still be off.
        QVERIFY(!AutoStart::isEnabled());
    }

    void colourDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled: nothing changes") << false;
        QTest::newRow("a colour chosen: accent, sheet and file at once") << true;
    }
    void colourDialog()
    {
        QFETCH(bool, accept);
        const QString sheetBefore = qApp->styleSheet();
        QString title;
        QColor initial;
        QStringList buttons;
        QTimer answer;
        // Triggering the entry blocks inside the dialog's loop; this poll finds the modal
        // QColorDialog, stops itself so it acts only once, records it and then answers.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            title = dialog->windowTitle();
            initial = dialog->currentColor();
            for (const QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
                buttons << button->text();
            // A mixed-case colour; the checks below expect it in lower case in the global, the
            // file and the style sheet.
            dialog->setCurrentColor(QColor(QStringLiteral("#1a2B3c")));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        answer.start(10);
        entry(settingsMenu(), QStringLiteral("颜色配置"))->trigger();
        QCOMPARE(title, QStringLiteral("颜色高亮设置"));
        // Qt's own buttons speak Chinese too.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
        QCOMPARE(initial, QColor(QLatin1String(kDefaultHighlightColor)));
        if (accept) {
            QCOMPARE(g_highlightColor, QStringLiteral("#1a2b3c"));
            QCOMPARE(stored(kKeyHightColor).toString(), QStringLiteral("#1a2b3c"));
            QVERIFY(qApp->styleSheet().contains(QStringLiteral("#1a2b3c")));
            QVERIFY(!qApp->styleSheet().contains(QLatin1String(kDefaultHighlightColor)));
        } else {
            QCOMPARE(g_highlightColor, QLatin1String(kDefaultHighlightColor));
            // A cancel may leave the key unwritten or leave the default there.
            QVERIFY(!stored(kKeyHightColor).isValid() || stored(kKeyHightColor).toString() == QLatin1String(kDefaultHighlightColor));
            QCOMPARE(qApp->styleSheet(), sheetBefore);
        }
        // The style sheet belongs to the whole application and setAll does not touch the colour,
        // so both are put back for later tests.
        g_highlightColor = QLatin1String(kDefaultHighlightColor);
        applyStyleSheet();
    }

    void emailCopy()
    {
        // Cleared first, so the text checked below can only come from this trigger.
        QGuiApplication::clipboard()->clear();
        entry(settingsMenu(), QStringLiteral("联系我们/邮箱:help@test.invalid"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("help@test.invalid"));
        // The tip is one shared instance, checked for both its text and its visibility.
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("邮箱地址已复制！"));
        QVERIFY(QtMessageTip::instance()->isVisible());
    }

    void sites_data()
    {
        QTest::addColumn<bool>("fromTray");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        // Both menus share the contact submenu, so each site is checked once from each.
        for (bool fromTray : {false, true}) {
            const char *where = fromTray ? "tray: " : "settings: ";
            QTest::addRow("%s官方论坛, a bare host as https", where) << fromTray << "联系我们/官方论坛" << "https://bbs.test.invalid:8443";
            QTest::addRow("%s官方天猫", where) << fromTray << "联系我们/官方天猫" << "https://shop.test.invalid";
            QTest::addRow("%s官方网站", where) << fromTray << "联系我们/官方网站" << "https://www.test.invalid";
        }
        // The feedback page is a fixed path on the forum host, port included.
        QTest::newRow("问题反馈") << false << "问题反馈" << "https://bbs.test.invalid:8443/thread-29762-1-1.html";
        QTest::newRow("help from the tray") << true << "帮助" << "https://wiki.test.invalid/p/zqd-class/wiki/Home";
    }
    void sites()
    {
        QFETCH(bool, fromTray);
        QFETCH(QString, path);
        QFETCH(QString, url);
        g_systemWebView = true; // the help page then goes to the desktop's browser too
        UrlCatcher catcher;
        entry(fromTray ? tray()->contextMenu() : settingsMenu(), path)->trigger();
        // Comparing with a one-element list also fails if the trigger opened the URL twice.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(url)});
    }

    // "检查更新" runs the update dialog modally over the window; it goes when closed.
    void checkUpdate_data()
    {
        QTest::addColumn<bool>("fromTray");
        QTest::newRow("settings menu") << false;
        QTest::newRow("tray menu") << true;
    }
    void checkUpdate()
    {
        QFETCH(bool, fromTray);
        // QPointer turns null once the dialog is deleted, which the wait at the end uses to show
        // that closing also destroys it.
        QPointer<QtUpdateDialog> shown;
        bool modal = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QtUpdateDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            shown = dialog;
            // Modal and parented to this test's window; the check below fails if the dialog never
            // appeared, since modal stays false.
            modal = dialog->isModal() && dialog->parentWidget() == m_window.get();
            dialog->close();
        });
        answer.start(10);
        entry(fromTray ? tray()->contextMenu() : settingsMenu(), QStringLiteral("检查更新"))->trigger();
        QVERIFY(modal);
        // Deletion may be deferred, hence QTRY.
        QTRY_VERIFY(!shown);
    }

    void autoStartEntries()
    {
        QAction *on = entry(settingsMenu(), QStringLiteral("开机启动/开启"));
        QAction *off = entry(settingsMenu(), QStringLiteral("开机启动/关闭"));
        on->trigger();
        QVERIFY(AutoStart::isEnabled());
        QVERIFY(on->isChecked() && !off->isChecked());
        // Autostart is not one of the four flags, so they all stay at init's 0.
        QCOMPARE(settingsNow().left(4), QStringLiteral("0000"));
        off->trigger();
        QVERIFY(!AutoStart::isEnabled());
        // Turning autostart off also removes the desktop entry file, not just the state AutoStart
        // reports.
        QVERIFY(!QFileInfo::exists(AutoStart::desktopEntryPath()));
        QVERIFY(off->isChecked() && !on->isChecked());
    }

    // The title bar's close button, and Alt+F4 or the taskbar's close (the
    // window manager's WM_DELETE_WINDOW, from another X client), follow one
    // rule; a close from the program itself only closes.
    void closing_data()
    {
        QTest::addColumn<bool>("byWindowManager");
        QTest::addColumn<bool>("quitApp");
        QTest::addColumn<bool>("withTray");
        QTest::addColumn<bool>("quits");
        for (bool byWindowManager : {false, true}) {
            const char *how = byWindowManager ? "window manager" : "close button";
            // Only with QuitApp off and a notification area present does a close hide instead of
            // quitting.
            QTest::addRow("%s, QuitApp off: hidden to the tray", how) << byWindowManager << false << true << false;
            QTest::addRow("%s, QuitApp on: quits", how) << byWindowManager << true << true << true;
            QTest::addRow("%s, no notification area: quits", how) << byWindowManager << false << false << true;
        }
    }
    void closing()
    {
        QFETCH(bool, byWindowManager);
        QFETCH(bool, quitApp);
        QFETCH(bool, withTray);
        QFETCH(bool, quits);
        g_quitApp = quitApp;
        if (!withTray) {
            // Destroying the host takes the notification area away; cleanup brings it back for the
            // next test.
            m_tray.reset();
            QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), kSlowMs);
        }
        MainWindow *window = m_window.get();
        QCOMPARE(askedToQuit([window, byWindowManager] {
                     if (!byWindowManager) {
                         emit window->findChild<QtTitleBar *>()->signalCloseWindow();
                         return;
                     }
                     // The request goes from another X client using the native window id, so it
                     // arrives asynchronously, hence the wait for the window to hide.
                     QVERIFY(askToCloseAsWindowManager(quint32(window->winId())));
                     QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), kSlowMs);
                 }),
                 quits);

        // Hidden to the tray, the tray brings it back as always.
        if (!quits) {
            QVERIFY(!m_window->isVisible());
            // A double click on the tray shows the hidden window again.
            emit tray()->activated(QSystemTrayIcon::DoubleClick);
            QVERIFY(m_window->isVisible());
        }
        // The program's own close (before an update's hand-over) never quits.
        m_window->show();
        QVERIFY(!askedToQuit([window] { window->close(); }));
        QVERIFY(!m_window->isVisible());
    }

    void quitEntries_data()
    {
        QTest::addColumn<bool>("fromTray");
        QTest::newRow("settings menu") << false;
        QTest::newRow("tray menu") << true;
    }
    void quitEntries()
    {
        QFETCH(bool, fromTray);
        QAction *quit = entry(fromTray ? tray()->contextMenu() : settingsMenu(), QStringLiteral("退出"));
        // Either menu's quit entry must request application exit.
        QVERIFY(askedToQuit([quit] { quit->trigger(); }));
    }

    void trayActivation_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("restores");
        // An XEmbed tray reports double clicks: a single click does nothing.
        QTest::newRow("single click: nothing") << int(QSystemTrayIcon::Trigger) << false;
        QTest::newRow("middle click: nothing") << int(QSystemTrayIcon::MiddleClick) << false;
        QTest::newRow("double click: back, maximised and active") << int(QSystemTrayIcon::DoubleClick) << true;
    }
    void trayActivation()
    {
        QFETCH(int, reason);
        QFETCH(bool, restores);
        // Maximised first, then minimised, so a restore must bring back the maximised state and
        // not a normal one.
        m_window->showMaximized();
        m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
        QTRY_VERIFY(m_window->isMinimized());
        emit tray()->activated(QSystemTrayIcon::ActivationReason(reason));
        if (!restores) {
            // A single or middle click leaves the window minimised.
            QVERIFY(m_window->isMinimized());
            return;
        }
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isMinimized());
        QVERIFY(m_window->isMaximized());
        // Activation goes through the window manager, so it is waited for.
        QTRY_VERIFY(m_window->isActiveWindow());

        // Hidden to the tray, it comes back the same way.
        emit m_window->findChild<QtTitleBar *>()->signalCloseWindow();
        QVERIFY(!m_window->isVisible());
        emit tray()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isMaximized());
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestMainWindowMenus)
#include "tst_mainwindowmenus.moc"
