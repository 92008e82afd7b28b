// The main window's tray icon on a StatusNotifierItem notification area (as
// under KDE Plasma, or GNOME with the AppIndicator extension): a watcher and
// host of the test's own on a private session bus, clicking the icon over
// D-Bus as a panel does. Such a tray reports a click only as Trigger, so a
// click must bring a window hidden to the tray back. The XEmbed tray is in
// tst_mainwindowmenus.
#include "appenvironment.h"
#include "mainwindowprobe.h"
#include "qttitlebar.h"
#include "statusnotifierhost.h"
#include "trayprotocol.h"
#include "webbrowser.h"
#include "webenginetestmain.h"

#include <QDir>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <memory>

namespace {
constexpr int kSlowMs = 60000;
} // namespace

class TestTrayStatusNotifier : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    std::unique_ptr<StatusNotifierHost> m_host;
    std::unique_ptr<MainWindow> m_window;

    QSystemTrayIcon *tray() const { return m_window->findChild<QSystemTrayIcon *>(); }

private slots:
    void initTestCase()
    {
        CatalogueLoads::install();
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
        QVERIFY(m_root.isValid());
        const QString installation = m_root.path() + QStringLiteral("/workspace/Korvan");
        QVERIFY(QDir().mkpath(installation));
        initAppEnvironment(installation);
        g_updateManifest = false; // the start slot syncs nothing

        m_host = std::make_unique<StatusNotifierHost>();
        QVERIFY(m_host->isRunning());
        QVERIFY(TrayProtocol::isStatusNotifierTray());

        const int loads = CatalogueLoads::count();
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1024, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(CatalogueLoads::count() > loads, kSlowMs);
        // Qt made the icon a StatusNotifierItem: it registered with the watcher.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->items().size(), 1, kSlowMs);
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_host.reset();
    }

    void trayProtocolPlatforms_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("may");
        QTest::newRow("X11") << "xcb" << true;
        QTest::newRow("Wayland") << "wayland" << true;
        QTest::newRow("Wayland with EGL") << "wayland-egl" << true;
        QTest::newRow("offscreen") << "offscreen" << false;
        QTest::newRow("framebuffer") << "linuxfb" << false;
    }
    void trayProtocolPlatforms()
    {
        QFETCH(QString, platform);
        QFETCH(bool, may);
        QCOMPARE(TrayProtocol::platformMayUseStatusNotifier(platform), may);
    }

    // Hidden to the tray by the close button, the window comes back with
    // the panel's click, maximised as it was and active.
    void click_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("restores");
        QTest::newRow("click: back, maximised and active") << QByteArray("Activate") << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("middle click: nothing") << QByteArray("SecondaryActivate") << int(QSystemTrayIcon::MiddleClick)
                                               << false;
    }
    void click()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, reason);
        QFETCH(bool, restores);
        g_quitApp = false;
        m_window->showMaximized();
        QTRY_VERIFY(m_window->isMaximized());
        emit m_window->findChild<QtTitleBar *>()->signalCloseWindow();
        QVERIFY(!m_window->isVisible());

        QList<int> reasons;
        const QMetaObject::Connection spy = connect(tray(), &QSystemTrayIcon::activated, this,
                                                    [&reasons](QSystemTrayIcon::ActivationReason r) { reasons << int(r); });
        m_host->click(m_host->items().first(), method.constData());
        QTRY_COMPARE_WITH_TIMEOUT(reasons.size(), 1, kSlowMs);
        disconnect(spy);
        QCOMPARE(reasons.first(), reason);
        if (!restores) {
            QVERIFY(!m_window->isVisible());
            return;
        }
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isMaximized());
        QTRY_VERIFY(m_window->isActiveWindow());
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestTrayStatusNotifier)
#include "tst_traystatusnotifier.moc"
