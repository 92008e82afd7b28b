// The WeChat sign-in window without a forum: a new code and QR image at every
// showing, polling only while shown and ended by a failed poll, and the
// painted layout. Polling against the stand-in is in tst_forumsignin.
#include "accountsinstallation.h"
#include "qrcodeimage.h"
#include "qttitlebar.h"
#include "qtweixinloginwidget.h"
#include "wechatpoll.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;

QColor pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

} // namespace

class TestQtWeixinLoginWidget : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AccountsInstallation> m_install;

    // Waits for the next poll's reply (the closed port fails it at once).
    static bool waitForPoll(QtWeixinLoginWidget &window)
    {
        auto *network = window.findChild<QNetworkAccessManager *>();
        if (!network)
            return false;
        QSignalSpy finished(network, &QNetworkAccessManager::finished);
        return finished.wait(kWaitMs);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QNetworkReply *>(); // for the spies on the manager's finished()
        m_install = std::make_unique<AccountsInstallation>();
    }
    void init() { g_isLoggedIn = false; }

    void construction()
    {
        QtWeixinLoginWidget window;
        QCOMPARE(window.size(), QSize(280, 380));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        auto *bar = window.findChild<QtTitleBar *>();
        QCOMPARE(bar->titleBarType(), int(QtTitleBar::DialogTitle));
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("winTitle"))->text(), QStringLiteral("微信扫码登录"));
        QCOMPARE(window.pairingCode(), QString());
        QVERIFY(!window.isPolling());
    }

    // Every showing: a new code, its QR image, the first poll 2 s later. A
    // failed poll ends the polling until the next showing; so does a hide.
    void showingAndPolling()
    {
        QtWeixinLoginWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString first = window.pairingCode();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(first).hasMatch());
        QVERIFY(window.isPolling());

        QVERIFY(waitForPoll(window));
        QVERIFY(!window.isPolling());
        QVERIFY(window.isVisible());
        QVERIFY(!window.isSignedIn());
        QCOMPARE(window.pairingCode(), first);

        window.hide();
        window.show();
        QVERIFY(window.isPolling());
        QVERIFY(window.pairingCode() != first); // one in a million repeats
        window.hide();
        QVERIFY(!window.isPolling());
        QVERIFY(!g_isLoggedIn);
    }

    // The title bar's close button hides the window, which ends a modal run
    // with Rejected and stops polling.
    void closing()
    {
        QtWeixinLoginWidget window;
        QTimer::singleShot(0, &window, [&] {
            QVERIFY(window.isPolling());
            QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        });
        QCOMPARE(window.exec(), int(QDialog::Rejected));
        QVERIFY(!window.isPolling());
        QCOMPARE(window.userInfo(), QString());
    }

    void painting()
    {
        QtWeixinLoginWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        const QColor panel(QStringLiteral("#252526"));
        const QColor white(Qt::white);
        const QColor status(QStringLiteral("#323232"));

        // The white square (20, 69, 240, 240) on the panel.
        QCOMPARE(pixel(image, 19, 200), panel);
        QCOMPARE(pixel(image, 20, 200), white);
        QCOMPARE(pixel(image, 21, 70), white);
        QCOMPARE(pixel(image, 259, 308), white);
        QCOMPARE(pixel(image, 260, 200), panel);
        QCOMPARE(pixel(image, 140, 309), panel);

        // The 200x200 code at (40, 89): exactly the image makeQRcode makes
        // for the address with the window's code.
        const QImage code = makeQRcode(WeChatPoll::loginUrl(deployment().forumHost, window.pairingCode()),
                                       QSize(200, 200));
        QCOMPARE(image.copy(40, 89, 200, 200).convertToFormat(QImage::Format_RGB32), code);
        QCOMPARE(pixel(image, 39, 89), white);

        // The rounded status box (20, 323, 240, 40): its corner stays panel.
        QCOMPARE(pixel(image, 25, 343), status);
        QCOMPARE(pixel(image, 20, 323), panel);
        QCOMPARE(pixel(image, 255, 343), status);
    }
};

QTEST_MAIN(TestQtWeixinLoginWidget)
#include "tst_qtweixinloginwidget.moc"
