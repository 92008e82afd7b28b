// The QQ and GitHub sign-in windows in real web views: what each shows at
// the start, the sign-in cookie arriving through the default profile's cookie
// store (which cookies count and what they say), and a start page that cannot
// load. The sign-in against the stand-in's OAuth pages is in tst_forumsignin.
#include "accountsinstallation.h"
#include "engineview.h"
#include "qtgithubloginwidget.h"
#include "qtqqloginwidget.h"
#include "qttitlebar.h"
#include "webenginedefaults.h"
#include "webenginetestmain.h"

#include <QLabel>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

namespace {

// Upper bound in milliseconds for each wait on the web engine: the start page loading in
// initTestCase and a sentinel cookie being announced in setCookieAndSettle.
constexpr int kWaitMs = 20000;
// The status texts are compared verbatim with the label, so they must match the widget's strings
// to the character: kCookieFailed after a sign-in cookie whose value is not JSON, kLoadFailed
// after the start page fails to load.
const QString kCookieFailed = QStringLiteral("登录失败，请稍后再试!");
const QString kLoadFailed = QStringLiteral("登录网页加载失败，请稍后再试!");

// The data columns are plain int, so the service travels through the rows as an int; makeWindow
// and serviceOf treat any value other than QQ as GitHub.
enum Service { QQ, GitHub };

// Each row gets a fresh window that the caller owns, so no state carries over from one row to the
// next.
std::unique_ptr<OAuthLoginWidget> makeWindow(int service)
{
    if (service == QQ)
        return std::make_unique<QtQQLoginWidget>();
    return std::make_unique<QtGithubLoginWidget>();
}

// cookie() builds its expectations from the userSuffix and doneText of the service returned here.
const OAuthService &serviceOf(int service)
{
    return service == QQ ? QtQQLoginWidget::kService : QtGithubLoginWidget::kService;
}

// The windows and the test share this profile's cookie store, so a cookie set here is one the
// windows see; init empties it before every test function.
QWebEngineCookieStore *store()
{
    return WebEngineDefaults::profile()->cookieStore();
}

} // namespace

class TestOAuthLogin : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<AccountsInstallation> m_install;
    // Keeps a page alive on the profile for the whole run so that its cookie store works; released
    // in cleanupTestCase.
    std::unique_ptr<QWebEnginePage> m_storePage;

    // Sets a cookie as a site would, then a sentinel after it; once the
    // sentinel has been announced, every window has seen the first one.
    void setCookieAndSettle(const QByteArray &name, const QByteArray &value, const QString &host)
    {
        // The spy is created before either cookie is set, so no announcement is missed.
        QSignalSpy added(store(), &QWebEngineCookieStore::cookieAdded);
        // Each call gets a new name (sentinel1, sentinel2, ...), so the wait below matches only
        // this call's sentinel.
        const QByteArray sentinel = "sentinel" + QByteArray::number(++m_sentinels);
        QNetworkCookie cookie(name, value);
        cookie.setPath(QStringLiteral("/"));
        store()->setCookie(cookie, QUrl(QStringLiteral("https://%1/").arg(host)));
        QNetworkCookie last(sentinel, "1");
        last.setPath(QStringLiteral("/"));
        store()->setCookie(last, QUrl(QStringLiteral("https://%1/").arg(host)));
        // This relies on the store announcing cookies in the order they were set: seeing the
        // sentinel means the first cookie has already been delivered.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(added.begin(), added.end(), [&](const QList<QVariant> &args) {
            return args.first().value<QNetworkCookie>().name() == sentinel;
        }), kWaitMs);
    }
    int m_sentinels = 0;

private slots:
    void initTestCase()
    {
        m_install = std::make_unique<AccountsInstallation>();
        // The cookie store works once the profile has a page.
        m_storePage = std::make_unique<QWebEnginePage>(WebEngineDefaults::profile());
        // The spy is created before load so that a quick loadFinished is not missed; if
        // about:blank does not finish within kWaitMs, the whole run fails.
        QSignalSpy loaded(m_storePage.get(), &QWebEnginePage::loadFinished);
        m_storePage->load(QUrl(QStringLiteral("about:blank")));
        QVERIFY(loaded.wait(kWaitMs));
    }
    void init()
    {
        // g_isLoggedIn is global, so it is reset to keep one row's sign-in from leaking into the
        // next row's checks.
        g_isLoggedIn = false;
        store()->deleteAllCookies();
    }
    void cleanupTestCase() { m_storePage.reset(); }

    void startState_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        // viewFirst is true when startLogin shows the web view at once, and false when it shows
        // the status label until a page has loaded.
        QTest::addColumn<bool>("viewFirst");
        QTest::newRow("QQ: the view at once") << int(QQ) << QStringLiteral("QQ安全登录验证")
                                              << QStringLiteral("正在登录中...") << true;
        QTest::newRow("GitHub: the label until a page loads")
            << int(GitHub) << QStringLiteral("Github安全登录验证") << QStringLiteral("正在加载登录界面，请稍后...")
            << false;
    }
    void startState()
    {
        QFETCH(int, service);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(bool, viewFirst);
        auto window = makeWindow(service);
        // The window has a fixed size of 1024x600 and no native frame; the title bar checked next
        // is a child widget.
        QCOMPARE(window->size(), QSize(1024, 600));
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        auto *bar = window->findChild<QtTitleBar *>();
        QCOMPARE(bar->titleBarType(), int(QtTitleBar::DialogTitle));
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("winTitle"))->text(), title);
        QCOMPARE(window->statusLabel()->text(), label);
        QCOMPARE(window->statusLabel()->styleSheet(),
                 QStringLiteral("QLabel {font: 18px; color: #333333; background-color: #ffffff;}"));
        // The view's page must use the default profile, the one whose cookie store the cookie rows
        // write into.
        QCOMPARE(engineView(window->webView())->page()->profile(), QWebEngineProfile::defaultProfile());

        // What startLogin shows while the start page loads (nothing listens there).
        bool viewShown = !viewFirst;
        // Both flags start at the opposite of the expected values, so the comparisons below fail
        // unless the timer callback has run.
        bool labelShown = viewFirst;
        // The zero timer fires inside the event loop that startLogin runs. It samples visibility
        // while the window is up, then rejects it, which ends that loop.
        QTimer::singleShot(0, window.get(), [&] {
            viewShown = window->webView()->isVisible();
            labelShown = window->statusLabel()->isVisible();
            window->reject();
        });
        QCOMPARE(window->startLogin(), int(QDialog::Rejected));
        QCOMPARE(viewShown, viewFirst);
        QCOMPARE(labelShown, !viewFirst);
        // After a rejection the window reports no user text and nobody is signed in.
        QCOMPARE(window->userInfo(), QString());
        QVERIFY(!g_isLoggedIn);
    }

    void cookie_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("fromForum");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("userName"); // the suffix follows when accepted

        // A percent-encoded JSON value; the rows using it expect the user name amy.
        const QByteArray amy = "%7B%22username%22%3A%22amy%22%7D";
        for (int service : {QQ, GitHub}) {
            const char *tag = service == QQ ? "QQ" : "GitHub";
            // Gives row names such as "QQ: other name is ignored"; it returns the new row so the
            // columns can be streamed into it.
            auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", tag, what); };
            // The cookie is accepted because its name contains the marker, even though the name is
            // longer than the marker.
            row("marker inside a longer name") << service << QByteArray("f3c_oauth_clientapp") << true << amy << true
                                               << QStringLiteral("amy");
            // f3c_auth does not contain oauth_clientapp, so it is ignored even when the forum sets
            // it.
            row("other name is ignored") << service << QByteArray("f3c_auth") << true << amy << false << QString();
            row("other site is ignored") << service << QByteArray("f3c_oauth_clientapp") << false << amy << false
                                         << QString();
            row("chinese username, percent-encoded")
                << service << QByteArray("f3c_oauth_clientapp") << true
                << QByteArray("%7B%22username%22%3A%22%E5%BC%A0%E4%B8%89%22%7D") << true << QStringLiteral("张三");
            // JSON with no username field is still accepted, and userInfo is the service suffix
            // alone.
            row("no username: the suffix alone") << service << QByteArray("f3c_oauth_clientapp") << true
                                                 << QByteArray("%7B%22uid%22%3A%2242%22%7D") << true << QString();
            row("not json: failure shown, stays open") << service << QByteArray("f3c_oauth_clientapp") << true
                                                       << QByteArray("deleted") << false << QString();
        }
    }
    void cookie()
    {
        QFETCH(int, service);
        QFETCH(QByteArray, name);
        QFETCH(bool, fromForum);
        QFETCH(QByteArray, value);
        QFETCH(bool, accepted);
        QFETCH(QString, userName);

        auto window = makeWindow(service);
        // The window is shown and exposed, so the visibility checks below reflect what a user
        // would see.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The label text and view visibility are recorded first, so the rows with an ignored
        // cookie can check that nothing changed.
        const QString labelBefore = window->statusLabel()->text();
        const bool viewBefore = window->webView()->isVisible();
        QSignalSpy acceptedSpy(window.get(), &QDialog::accepted);

        const QString host = fromForum ? QStringLiteral("127.0.0.1") : QStringLiteral("other.example");
        setCookieAndSettle(name, value, host);

        const OAuthService &s = serviceOf(service);
        // Only the last row uses the value "deleted", so this flag picks out the case where the
        // value is not JSON.
        const bool jsonFailure = value == "deleted";
        QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
        QCOMPARE(g_isLoggedIn, accepted);
        // An accepted cookie yields the user name followed by the service's userSuffix, for
        // example "amy" plus the QQ suffix; a rejected cookie leaves userInfo empty.
        QCOMPARE(window->userInfo(), accepted ? userName + QString::fromUtf8(s.userSuffix) : QString());
        if (accepted) {
            QVERIFY(!window->isVisible());
            QCOMPARE(window->statusLabel()->text(), QString::fromUtf8(s.doneText));
        } else if (jsonFailure) {
            // When the value is not JSON, the window stays open with the failure text and the
            // label replaces the view.
            QVERIFY(window->isVisible());
            QCOMPARE(window->statusLabel()->text(), kCookieFailed);
            QVERIFY(window->statusLabel()->isVisible());
            QVERIFY(!window->webView()->isVisible());
        } else {
            // An ignored cookie leaves the window exactly as it was before the cookie arrived.
            QVERIFY(window->isVisible());
            QCOMPARE(window->statusLabel()->text(), labelBefore);
            QCOMPARE(window->webView()->isVisible(), viewBefore);
        }
    }

    // GitHub keeps its label and says that the page did not load; only a
    // loaded page would replace it by the view.
    void githubLoadFailure()
    {
        QtGithubLoginWidget window;
        bool viewHidden = false;
        // Polls every 20 ms, because the label text is the only visible sign that the load failure
        // was handled.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &window, [&] {
            if (window.statusLabel()->text() != kLoadFailed)
                return;
            // Records whether the view was hidden and the label shown when the failure text
            // appeared, then rejects the window to end startLogin.
            viewHidden = !window.webView()->isVisible() && window.statusLabel()->isVisible();
            window.reject();
        });
        poll.start(20);
        QCOMPARE(window.startLogin(), int(QDialog::Rejected));
        QVERIFY(viewHidden);
        QVERIFY(!g_isLoggedIn);
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestOAuthLogin)
#include "tst_oauthlogin.moc"
