// The browser pages' certificate check against the stand-in server's
// throw-away authority: refused until the process trusts that authority,
// accepted afterwards, while the engine's own page class still refuses it.
// With an authority of the test's own (made with openssl), a certificate it
// signed is accepted only when its subject alternative names hold the page's
// host, as the engine itself would decide for an authority it knew.
#include "certtrust.h"
#include "madecertificates.h"
#include "standinprocess.h"
#include "webengine.h"
#include "webenginetestmain.h"
#include "webpage.h"
#include "webview.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEngineProfile>

namespace {
constexpr int kWaitMs = 30000;

// The result of script run in page, or an invalid QVariant after kWaitMs.
QVariant scriptResult(QWebEnginePage &page, const QString &script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
        qWarning("no result of %s", qPrintable(script));
    return result;
}

// The page's text as shown now.
QString plainText(QWebEnginePage &page)
{
    QString text;
    bool done = false;
    page.toPlainText([&](const QString &value) {
        text = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
        qWarning("no text of the page");
    return text;
}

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
    void initTestCase()
    {
        // As the program does: its pages check certificates by its trust,
        // which it hands to the module when it loads it.
        QVERIFY(WebEngine::instance());
    }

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

    // The engine speaks the program's language, whatever the desktop's:
    // the pages' language and the engine's own error pages are Chinese (the
    // tests run with LC_ALL=C.UTF-8).
    void engineLanguageIsChinese()
    {
        WebPage page;
        // A loopback port that nobody listens on: the engine's error page.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QVERIFY(!loads(page, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
        QTRY_VERIFY_WITH_TIMEOUT(plainText(page).contains(QStringLiteral("ERR_CONNECTION_REFUSED")), kWaitMs);
        // The engine's Chinese (China) words for "This site can't be reached".
        const QString text = plainText(page);
        QVERIFY2(text.contains(QStringLiteral("无法访问此网站")), qPrintable(text));

        QVERIFY(loads(page, QUrl(QStringLiteral("about:blank"))));
        // QLocale names the default territory's Chinese "zh".
        const QString language = scriptResult(page, QStringLiteral("navigator.language")).toString();
        QVERIFY2(language == QLatin1String("zh") || language == QLatin1String("zh-CN"), qPrintable(language));
    }

    // The server's certificate, from an authority the process trusts, must
    // name the page's host and may be used to serve a site.
    void serverCertificate_data()
    {
        QTest::addColumn<QString>("host");
        // Extensions of the server certificate beside its common name.
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("usage"); // its extended key usage; none when empty
        QTest::addColumn<bool>("accepted");

        const QString server = QStringLiteral("serverAuth");
        QTest::newRow("alternative name of the host") << "localhost" << "subjectAltName=DNS:localhost" << server << true;
        QTest::newRow("alternative address of the host") << "127.0.0.1" << "subjectAltName=IP:127.0.0.1" << server
                                                         << true;
        // Qt's own check reads the common name when the alternative names do
        // not match; the engine, like every browser, does not.
        QTest::newRow("common name only") << "localhost" << "" << server << false;
        QTest::newRow("common name beside another alternative name")
            << "localhost" << "subjectAltName=DNS:bbs.astrel.example" << server << false;
        QTest::newRow("alternative name of another host") << "127.0.0.1" << "subjectAltName=DNS:localhost" << server
                                                          << false;
        // Qt's check of a chain does not look at what the certificate is for.
        QTest::newRow("no extended key usage") << "127.0.0.1" << "subjectAltName=IP:127.0.0.1" << "" << true;
        QTest::newRow("client authentication only")
            << "127.0.0.1" << "subjectAltName=IP:127.0.0.1" << "clientAuth" << false;
    }
    void serverCertificate()
    {
        QFETCH(QString, host);
        QFETCH(QString, names);
        QFETCH(QString, usage);
        QFETCH(bool, accepted);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString d = dir.path();
        // An authority of this row's own, so the engine cannot remember a
        // certificate of an earlier row.
        QVERIFY(makeTestAuthority(d));
        QVERIFY(makeServerCertificate(d, QStringLiteral("localhost"), names, usage));

        StandinProcess standin({"--cert", d + "/chain.pem", "--key", d + "/server.key"});
        QVERIFY2(standin.start(), qPrintable(standin.error()));
        QCOMPARE(CertTrust::addTrustedCaFile(d + "/ca.pem"), 1);
        const QUrl url(QStringLiteral("https://%1:%2/member.php?mod=astrelbbsregister").arg(host).arg(standin.port()));

        WebPage page;
        QCOMPARE(loads(page, url), accepted);
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestWebPage)
#include "tst_webpage.moc"
