// QQ and GitHub sign-in in real web views against the stand-in forum's OAuth
// pages (TLS accepted through the process's trusted authorities): the form is
// submitted from the test, the forum sets its sign-in cookie, the window
// closes with Accepted and the user's text; through the badge, and the
// badge's log-out wiping that cookie.
#include "accountsinstallation.h"
#include "engineview.h"
#include "iconglyphs.h"
#include "modalwatcher.h"
#include "qtgithubloginwidget.h"
#include "qtlogindialog.h"
#include "qtqqloginwidget.h"
#include "standinforum.h"
#include "usermanagerwidget.h"
#include "webenginedefaults.h"
#include "webenginetestmain.h"

#include <QNetworkCookie>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

using namespace StandinForum;

namespace {

constexpr int kWaitMs = 30000;
// Submits the page's form, whatever its buttons are called; true when the
// page had one.
const QString kSubmitForm = QStringLiteral(
    "(function() { if (!document.forms.length) return false;"
    " HTMLFormElement.prototype.submit.call(document.forms[0]); return true; })()");
// A window that never signs in would hang the test: it is closed this late.
constexpr int kGiveUpMs = 120000;

enum Service { QQ, GitHub };

QWebEngineCookieStore *store()
{
    return WebEngineDefaults::profile()->cookieStore();
}

// Submits the start page's form in window's view as soon as a page with a
// form has loaded (now, or later), as a user pressing its button would.
class FormSubmitter : public QObject
{
public:
    explicit FormSubmitter(OAuthLoginWidget *window)
        : m_window(window)
    {
        connect(engineView(window->webView()), &QWebEngineView::loadFinished, this, &FormSubmitter::trySubmit);
        trySubmit();
        QTimer::singleShot(kGiveUpMs, window, &QDialog::reject);
    }
    bool submitted = false;

private:
    void trySubmit()
    {
        if (submitted)
            return;
        QPointer<FormSubmitter> self(this);
        engineView(m_window->webView())->page()->runJavaScript(kSubmitForm, [self](const QVariant &done) {
            if (self && done.toBool())
                self->submitted = true;
        });
    }
    OAuthLoginWidget *m_window;
};

} // namespace

class TestOAuthSignIn : public QObject
{
    Q_OBJECT
private:
    Fixture m_forum;

private slots:
    void initTestCase()
    {
        m_forum.start();
    }
    void init()
    {
        g_isLoggedIn = false;
        store()->deleteAllCookies();
        m_forum.mark();
    }

    void signIn_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("userText");
        QTest::newRow("QQ") << int(QQ) << QStringLiteral("/source/plugin/onexin_oauthlogin/open/qq/")
                            << QStringLiteral("amy (QQ)");
        QTest::newRow("GitHub") << int(GitHub) << QStringLiteral("/source/plugin/onexin_oauthlogin/open/github/")
                                << QStringLiteral("amy (Github)");
    }
    void signIn()
    {
        QFETCH(int, service);
        QFETCH(QString, path);
        QFETCH(QString, userText);
        std::unique_ptr<OAuthLoginWidget> window;
        if (service == QQ)
            window = std::make_unique<QtQQLoginWidget>();
        else
            window = std::make_unique<QtGithubLoginWidget>();
        FormSubmitter submitter(window.get());
        QCOMPARE(window->startLogin(), int(QDialog::Accepted));
        QVERIFY(submitter.submitted);
        QCOMPARE(window->userInfo(), userText);
        QVERIFY(g_isLoggedIn);
        const QList<Request> seen = m_forum.requestsTo(path);
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.first().method, QStringLiteral("GET"));
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](const Request &r) { return r.method == "POST"; }));
        QCOMPARE(m_forum.install().userRows(), QStringList());
    }

    // The badge runs the QQ window, shows its text under the QQ glyph, and
    // its log-out removes the forum's sign-in cookie from the shared profile.
    void badgeAndLogout()
    {
        UserManagerWidget badge;
        std::unique_ptr<FormSubmitter> submitter;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *window = qobject_cast<QtQQLoginWidget *>(modal);
            QVERIFY(window);
            submitter = std::make_unique<FormSubmitter>(window);
        });
        QSignalSpy added(store(), &QWebEngineCookieStore::cookieAdded);
        QVERIFY(QMetaObject::invokeMethod(&badge, "SltThirdLogin", Q_ARG(int, QQLogin)));
        QVERIFY(watcher.fired);
        QCOMPARE(badge.userText(), QStringLiteral("amy (QQ)"));
        QCOMPARE(badge.glyph(), QChar(Glyph::QQ));
        QVERIFY(g_isLoggedIn);
        QVERIFY(badge.findChildren<QtQQLoginWidget *>().isEmpty());

        auto signInCookie = [](const QList<QVariant> &args) {
            return args.first().value<QNetworkCookie>().name().contains("oauth_clientapp");
        };
        QVERIFY(std::any_of(added.begin(), added.end(), signInCookie));
        QSignalSpy removed(store(), &QWebEngineCookieStore::cookieRemoved);
        badge.Logout();
        QVERIFY(!g_isLoggedIn);
        QCOMPARE(badge.glyph(), QChar(Glyph::User1));
        QCOMPARE(badge.userText(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(removed.begin(), removed.end(), signInCookie), kWaitMs);
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestOAuthSignIn)
#include "tst_oauthsignin.moc"
