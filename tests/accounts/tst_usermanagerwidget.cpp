// The user badge: its look signed in and out, the sign-in dialog it keeps,
// automatic sign-in skipped when there is nothing to send, the super
// administrator's sign-in through the dialog, the log-out menu with its
// message and cookie wipe, and the right button doing nothing.
#include "accountsinstallation.h"
#include "iconglyphs.h"
#include "modalwatcher.h"
#include "palette.h"
#include "qtlogindialog.h"
#include "qtmessagetip.h"
#include "usermanagerwidget.h"
#include "webenginedefaults.h"
#include "webenginetestmain.h"

#include <QLineEdit>
#include <QMenu>
#include <QNetworkCookie>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;

// The badge's text while signed out; the signed-in text below is the fixed greeting for the super
// administrator.
const QString kSignedOut = QStringLiteral("请登录");
const QString kSuperAdminText = QStringLiteral("超级管理员，欢迎您!");

// Sends a full press and release at x = 5, halfway down, which lands in the glyph square at the
// badge's left edge.
void press(QWidget *widget, Qt::MouseButton button)
{
    QTest::mousePress(widget, button, {}, QPoint(5, widget->height() / 2));
    QTest::mouseRelease(widget, button, {}, QPoint(5, widget->height() / 2));
}

// Share of the glyph square's pixels painted exactly in colour.
bool glyphPaintedIn(UserManagerWidget &badge, const QString &colour)
{
    // Scans only the leftmost height × height square (26 × 26 here) and returns true at the first
    // pixel of exactly that colour, not a share.
    const QImage image = badge.grab().toImage();
    const QRgb wanted = QColor(colour).rgb();
    for (int y = 0; y < badge.height(); ++y)
        for (int x = 0; x < badge.height(); ++x)
            if ((image.pixel(x, y) | 0xff000000) == wanted)
                return true;
    return false;
}

} // namespace

class TestUserManagerWidget : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AccountsInstallation> m_install;
    // Owns the badge as its child, so resetting it in cleanup() also deletes the badge; m_badge is
    // never deleted on its own.
    std::unique_ptr<QWidget> m_window;
    UserManagerWidget *m_badge = nullptr;

    void newBadge()
    {
        m_window = std::make_unique<QWidget>();
        // A fixed dark backdrop under the badge, so the glyph colour checks compare against a
        // known background.
        m_window->setStyleSheet(QStringLiteral("background: #1e1e1e;"));
        m_window->setGeometry(0, 0, 400, 200);
        m_badge = new UserManagerWidget(m_window.get());
        // 100 × 26 is the size signedOut() expects from sizeHint().
        m_badge->setGeometry(10, 10, 100, 26);
        m_window->show();
        // Grabs and clicks need a shown, exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Signs in as the super administrator through the badge's own dialog.
    void signInAsAdministrator()
    {
        // With this setting, typing the same name and pressing Return is the whole sign-in; no
        // password is typed.
        m_install->setSetting(kKeySuperAdminName, QStringLiteral("Root"));
        // The callback runs on the modal widget while it is open; press() returns only after that
        // modal run ends, so watcher.fired can be read right after it.
        ModalWatcher watcher([](QWidget *modal) {
            auto *dialog = qobject_cast<QtLoginDialog *>(modal);
            QVERIFY(dialog);
            QLineEdit *name = dialog->findChildren<QLineEdit *>().value(0);
            name->setText(QStringLiteral("Root"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        press(m_badge, Qt::LeftButton);
        QVERIFY(watcher.fired);
    }

private slots:
    void initTestCase()
    {
        // One installation serves every test; init() resets the parts each test changes.
        m_install = std::make_unique<AccountsInstallation>();
    }
    void init()
    {
        g_isLoggedIn = false;
        m_install->removeSetting(kKeySuperAdminName);
        m_install->setSetting(kKeyAutoLogin, true);
        m_install->clearUsers();
        // Hides the shared tip so each test sees only the message its own steps show.
        QtMessageTip::instance()->hide();
        newBadge();
    }
    void cleanup() { m_window.reset(); }

    void signedOut()
    {
        QCOMPARE(m_badge->sizeHint(), QSize(100, 26));
        // 60 is the floor for the minimum width, and it is kept while no user text is shown.
        QCOMPARE(m_badge->minimumWidth(), 60);
        QCOMPARE(m_badge->userText(), QString());
        QCOMPARE(m_badge->glyph(), QChar(Glyph::User1));
        QCOMPARE(m_badge->cursor().shape(), Qt::PointingHandCursor);
        // The user database file exists once a badge has been built, before any sign-in.
        QVERIFY(QFile::exists(g_appDirPath + QLatin1String(kUserDatabaseFileName)));
        QVERIFY(glyphPaintedIn(*m_badge, QLatin1String(Palette::kMutedText)));
        QVERIFY(!glyphPaintedIn(*m_badge, g_highlightColor));
        QVERIFY(!QtMessageTip::instance()->isVisible());
    }

    // The dialog a click opens is kept, with what was typed, until a sign-in.
    void dialogKeptWhenClosed()
    {
        ModalWatcher first([](QWidget *modal) {
            modal->findChildren<QLineEdit *>().value(0)->setText(QStringLiteral("typed"));
            // Rejecting closes the dialog without a sign-in, so the badge keeps it.
            qobject_cast<QDialog *>(modal)->reject();
        });
        press(m_badge, Qt::LeftButton);
        QPointer<QtLoginDialog> dialog = m_badge->loginDialog();
        QVERIFY(dialog);
        // The dialog that was shown is the one the badge holds, not a copy made later.
        QCOMPARE(first.seen.data(), dialog.data());

        QString shown;
        ModalWatcher second([&](QWidget *modal) {
            shown = modal->findChildren<QLineEdit *>().value(0)->text();
            qobject_cast<QDialog *>(modal)->reject();
        });
        press(m_badge, Qt::LeftButton);
        // The second click reopens the same object, so the typed name is still in its field.
        QCOMPARE(second.seen.data(), dialog.data());
        QCOMPARE(shown, QStringLiteral("typed"));
        QCOMPARE(m_badge->userText(), QString());
    }

    void superAdministrator()
    {
        signInAsAdministrator();
        QCOMPARE(m_badge->userText(), kSuperAdminText);
        QVERIFY(g_isLoggedIn);
        QCOMPARE(m_badge->glyph(), QChar(Glyph::User1));
        // After a successful sign-in the badge drops its dialog, and the next click makes a new
        // one.
        QVERIFY(m_badge->loginDialog() == nullptr);
        QVERIFY(QtMessageTip::instance()->isVisible());
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("欢迎您回来，系统登录成功!"));
        QVERIFY(QtMessageTip::instance()->isToast());
        // The width is measured with the application font at 13 px, the size the badge is expected
        // to use for its text.
        const int advance = [] {
            QFont font = QApplication::font();
            font.setPixelSize(13);
            return QFontMetrics(font).horizontalAdvance(kSuperAdminText);
        }();
        // Example: a 50 px advance keeps the floor of 60; a 150 px advance gives 150 + 40 = 190.
        QCOMPARE(m_badge->minimumWidth(), advance < 60 ? 60 : advance + 40);
        QVERIFY(glyphPaintedIn(*m_badge, g_highlightColor));
    }

    // The dialog is hidden at once but deleted only back in the event loop:
    // it may be the sender of the result and run its own modal loop.
    void dialogReleasedLater()
    {
        QPointer<QtLoginDialog> dialog;
        m_install->setSetting(kKeySuperAdminName, QStringLiteral("Root"));
        bool aliveAfterResult = false;
        ModalWatcher watcher([&](QWidget *modal) {
            dialog = qobject_cast<QtLoginDialog *>(modal);
            // Connected after the badge's own handler, and Qt runs slots in connection order, so
            // this sees the state the badge left.
            connect(dialog.data(), &QtLoginDialog::signalLoginResult, this, [&] {
                // The badge handled the result before this slot: still there.
                aliveAfterResult = !dialog.isNull() && !dialog->isVisible();
            });
            QLineEdit *name = dialog->findChildren<QLineEdit *>().value(0);
            name->setText(QStringLiteral("Root"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        press(m_badge, Qt::LeftButton);
        QVERIFY(aliveAfterResult);
        // Polls the event loop until the deferred deletion has run.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kWaitMs);
    }

    void logout()
    {
        signInAsAdministrator();
        QVERIFY(g_isLoggedIn);

        // A cookie of the shared profile, as the browser window or a QQ
        // sign-in would leave it.
        // The store works once the profile has a page.
        QWebEnginePage page(WebEngineDefaults::profile());
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(QStringLiteral("about:blank")));
        QVERIFY(loaded.wait(kWaitMs));
        QWebEngineCookieStore *store = WebEngineDefaults::profile()->cookieStore();
        QSignalSpy added(store, &QWebEngineCookieStore::cookieAdded);
        QSignalSpy removed(store, &QWebEngineCookieStore::cookieRemoved);
        QNetworkCookie cookie("x_oauth_clientapp", "%7B%7D");
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        store->setCookie(cookie, QUrl(QStringLiteral("https://127.0.0.1/")));
        // Waiting for cookieAdded ensures the later removal is of a cookie that really existed.
        QTRY_VERIFY_WITH_TIMEOUT(!added.isEmpty(), kWaitMs);

        QPoint menuAt;
        // Log-out is a popup menu, not a dialog; its single action is triggered, then the menu is
        // closed.
        ModalWatcher watcher([&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            QVERIFY(menu);
            menuAt = menu->pos();
            QCOMPARE(menu->actions().size(), 1);
            menu->actions().first()->trigger();
            menu->close();
        });
        press(m_badge, Qt::LeftButton);
        QVERIFY(watcher.fired);
        // The menu opens at the badge's bottom-right corner in screen coordinates.
        QCOMPARE(menuAt, m_badge->mapToGlobal(m_badge->rect().bottomRight()));

        QVERIFY(!g_isLoggedIn);
        QCOMPARE(m_badge->userText(), QString());
        QCOMPARE(m_badge->glyph(), QChar(Glyph::User1));
        QCOMPARE(m_badge->minimumWidth(), 60);
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("已退出当前用户，欢迎再次使用!"));
        QVERIFY(QtMessageTip::instance()->isToast() && QtMessageTip::instance()->isVisible());
        QVERIFY(glyphPaintedIn(*m_badge, QLatin1String(Palette::kMutedText)));
        // Log-out must remove this cookie from the shared profile; the removal arrives
        // asynchronously, hence the timed wait.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(removed.begin(), removed.end(), [](const QList<QVariant> &args) {
            return args.first().value<QNetworkCookie>().name() == "x_oauth_clientapp";
        }), kWaitMs);
        // The user stays remembered for the next start.
        QCOMPARE(m_install->settingOnDisk(kKeyAutoLogin).toBool(), true);
    }

    void rightButtonDoesNothing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out: no dialog") << false;
        QTest::newRow("signed in: no menu") << true;
    }
    void rightButtonDoesNothing()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            signInAsAdministrator();
        const QString before = m_badge->userText();
        // Anything modal that opened would be recorded and closed.
        ModalWatcher watcher([](QWidget *modal) { modal->close(); });
        press(m_badge, Qt::RightButton);
        // The middle button is checked too, so only the left button is expected to act.
        press(m_badge, Qt::MiddleButton);
        QCOMPARE(m_badge->userText(), before);
        QVERIFY(m_badge->loginDialog() == nullptr);
        QVERIFY(!watcher.fired);
        // No popup menu may be left open either.
        QVERIFY(!QApplication::activePopupWidget());
    }

    // Nothing to send: autoLogin returns at once without a dialog.
    void autoLoginSkipped_data()
    {
        QTest::addColumn<QVariant>("autoLogin");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hash");
        const QString hash = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");
        QTest::newRow("AutoLogin false") << QVariant(false) << QStringLiteral("amy") << hash;
        // A value that is not a boolean must still lead to a skip, as false does.
        QTest::newRow("AutoLogin junk keeps its default") << QVariant(QStringLiteral("maybe")) << QStringLiteral("amy")
                                                          << hash;
        // No user is saved in this row, so there is no name to send.
        QTest::newRow("no remembered user") << QVariant(true) << QString() << QString();
        // A remembered name with an empty hash also gives nothing to send.
        QTest::newRow("empty stored hash") << QVariant(true) << QStringLiteral("amy") << QString();
    }
    void autoLoginSkipped()
    {
        QFETCH(QVariant, autoLogin);
        QFETCH(QString, name);
        QFETCH(QString, hash);
        m_install->setSetting(kKeyAutoLogin, autoLogin);
        // Only rows with a name store a user; the others leave the database as init() cleared it.
        if (!name.isEmpty())
            QtSqliteManager::instance()->saveUser(name, hash, 0);
        ModalWatcher watcher([](QWidget *modal) { modal->close(); });
        // Called directly; it must return without a dialog and without signing in.
        m_badge->autoLogin();
        QVERIFY(m_badge->loginDialog() == nullptr);
        QVERIFY(!watcher.fired);
        QVERIFY(!g_isLoggedIn);
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestUserManagerWidget)
#include "tst_usermanagerwidget.moc"
