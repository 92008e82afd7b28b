#include "programversion.h"
#include "startup.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <QtTest>

// The start-up pieces that need no second process (tst_singleinstance starts
// real ones): the version text, the application's identity and the
// activation a second start asks for.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void versionText()
    {
        QCOMPARE(applicationVersionText(), QStringLiteral("1.0.2.6"));
        // One version for the whole build: the one CMake's project() declares.
        QCOMPARE(applicationVersionText(), QStringLiteral(KORVAN_PROJECT_VERSION));
    }

    // What the application object carries once the program has started.
    void applicationIdentity()
    {
        applyApplicationIdentity();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Korvan"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.2.6"));
        QCOMPARE(QApplication::font().family(), QStringLiteral("Microsoft YaHei"));
        QCOMPARE(QApplication::font().pointSize(), 9);
        QVERIFY(!QApplication::font().bold() && !QApplication::font().italic());
        QVERIFY(!QApplication::windowIcon().isNull());
        const QImage icon(QStringLiteral(":/resources/images/logo/2.png"));
        QVERIFY(!icon.isNull());
        QCOMPARE(QApplication::windowIcon().availableSizes().value(0), icon.size());
    }

    // Qt's own dialogs speak Chinese whatever the desktop's language (the
    // tests run with LC_ALL=C.UTF-8).
    void qtTranslations_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("dialog button OK") << QByteArray("QPlatformTheme") << QByteArray("OK") << "确定";
        QTest::newRow("dialog button Cancel") << QByteArray("QPlatformTheme") << QByteArray("Cancel") << "取消";
        QTest::newRow("colour dialog label") << QByteArray("QColorDialog") << QByteArray("&Basic colors") << "基本颜色(&B)";
    }
    void qtTranslations()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, english);
        QFETCH(QString, chinese);
        QCOMPARE(QLocale().name(), QStringLiteral("C"));
        applyApplicationIdentity();
        QCOMPARE(QCoreApplication::translate(context.constData(), english.constData()), chinese);
    }

    // A second start brings the window back: a maximised window stays
    // maximised, the minimised and full-screen bits go, a hidden window shows.
    void activateMainWindow_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        const int normal = Qt::WindowNoState;
        const int maximised = Qt::WindowMaximized;
        QTest::newRow("normal") << false << normal << normal;
        QTest::newRow("maximised stays maximised") << false << maximised << maximised;
        QTest::newRow("minimised comes back normal") << false << int(Qt::WindowMinimized) << normal;
        QTest::newRow("maximised, then minimised: maximised again")
            << false << int(Qt::WindowMaximized | Qt::WindowMinimized) << maximised;
        QTest::newRow("full screen is left") << false << int(Qt::WindowFullScreen) << normal;
        QTest::newRow("hidden to the tray shows again") << true << normal << normal;
        QTest::newRow("hidden while maximised shows maximised") << true << maximised << maximised;
    }
    void activateMainWindow()
    {
        QFETCH(bool, hidden);
        QFETCH(int, before);
        QFETCH(int, after);
        QWidget window;
        window.resize(300, 200);
        window.setWindowState(Qt::WindowStates(before));
        window.setVisible(!hidden);
        ::activateMainWindow(&window);
        QVERIFY(window.isVisible());
        const Qt::WindowStates kept = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        QCOMPARE(int(window.windowState() & kept), after);
    }

    void activatingNothingIsHarmless() { ::activateMainWindow(nullptr); }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
