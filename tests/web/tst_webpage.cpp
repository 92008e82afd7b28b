// The browser pages' certificate check against the stand-in server's
// throw-away authority: refused until the process trusts that authority,
// accepted afterwards, while the engine's own page class still refuses it.
#include "certtrust.h"
#include "standinprocess.h"
#include "webenginetestmain.h"
#include "webpage.h"
#include "webview.h"

#include <QSignalSpy>
#include <QWebEngineProfile>

namespace {
constexpr int kWaitMs = 30000;

bool loads(QWebEnginePage &page, const QUrl &url)
{
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    page.load(url);
    if (!finished.wait(kWaitMs))
        return false;
    return finished.first().first().toBool();
}
} // namespace

class TestWebPage : public QObject
{
    Q_OBJECT
private slots:
    void trustedAuthoritiesOnly()
    {
        StandinProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QUrl url(QStringLiteral("https://%1/member.php?mod=astrelbbsregister").arg(server.hostAndPort()));

        WebPage before;
        QVERIFY(!loads(before, url));

        QVERIFY(CertTrust::addTrustedCaFile(server.caFile()) > 0);
        // The engine alone knows only the system's authorities. (Asked before
        // any page accepts the certificate, which the engine then remembers.)
        QWebEnginePage plain(QWebEngineProfile::defaultProfile());
        QVERIFY(!loads(plain, url));

        WebPage after;
        QVERIFY(loads(after, url));
        QCOMPARE(after.profile(), QWebEngineProfile::defaultProfile());

        // The browser window's view uses the same page class.
        WebView view;
        QVERIFY(qobject_cast<WebPage *>(view.page()));
        QVERIFY(loads(*view.page(), url));
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestWebPage)
#include "tst_webpage.moc"
