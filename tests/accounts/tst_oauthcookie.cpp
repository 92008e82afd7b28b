// Which cookie signs a QQ or GitHub user in, and what its value says.
#include "oauthcookie.h"

#include <QNetworkCookie>
#include <QtTest>

// Each private slot ending in _data fills a table of rows, and QtTest runs the slot of the same
// name without the suffix once per row, reading that row's columns back with QFETCH.
class TestOAuthCookie : public QObject
{
    Q_OBJECT
private slots:
    void hostPart_data();
    void hostPart();
    void signInCookie_data();
    void signInCookie();
    void user_data();
    void user();
};

void TestOAuthCookie::hostPart_data()
{
    QTest::addColumn<QString>("forumHost");
    QTest::addColumn<QString>("host");
    // The rows show that hostPart drops any port, strips the brackets around an IPv6 address and
    // folds case; for example, "BBS.Example:443" becomes "bbs.example".
    QTest::newRow("bare host") << QStringLiteral("bbs.example") << QStringLiteral("bbs.example");
    QTest::newRow("address with port") << QStringLiteral("127.0.0.1:8443") << QStringLiteral("127.0.0.1");
    QTest::newRow("ipv6 with port") << QStringLiteral("[::1]:8443") << QStringLiteral("::1");
    QTest::newRow("upper case") << QStringLiteral("BBS.Example:443") << QStringLiteral("bbs.example");
}

void TestOAuthCookie::hostPart()
{
    QFETCH(QString, forumHost);
    QFETCH(QString, host);
    QCOMPARE(OAuthCookie::hostPart(forumHost), host);
}

void TestOAuthCookie::signInCookie_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("forumHost");
    QTest::addColumn<bool>("counts");

    // The cookie name must contain the marker oauth_clientapp in exactly that case, anywhere in
    // the name. The domain must match the forum host, ignoring case, or be a subdomain of it that
    // is bounded by a dot.
    const QString forum = QStringLiteral("bbs.example");
    QTest::newRow("marker inside a longer name") << QByteArray("x7Kq_oauth_clientapp") << forum << forum << true;
    QTest::newRow("marker alone") << QByteArray("oauth_clientapp") << forum << forum << true;
    QTest::newRow("other name") << QByteArray("x7Kq_auth") << forum << forum << false;
    QTest::newRow("marker in another case") << QByteArray("x7Kq_OAUTH_CLIENTAPP") << forum << forum << false;
    QTest::newRow("other domain") << QByteArray("x_oauth_clientapp") << QStringLiteral("evil.example") << forum
                                  << false;
    // A plain suffix match is not enough: "notbbs.example" ends with the host's letters but has no
    // dot before them, so it fails.
    QTest::newRow("domain that only ends with the host's letters")
        << QByteArray("x_oauth_clientapp") << QStringLiteral("notbbs.example") << forum << false;
    // A parent domain such as ".example" would also cover other hosts, so it never counts.
    QTest::newRow("parent domain") << QByteArray("x_oauth_clientapp") << QStringLiteral(".example") << forum << false;
    QTest::newRow("domain cookie of the forum") << QByteArray("x_oauth_clientapp") << QStringLiteral(".bbs.example")
                                                << forum << true;
    QTest::newRow("subdomain") << QByteArray("x_oauth_clientapp") << QStringLiteral("www.bbs.example") << forum
                               << true;
    QTest::newRow("domain in upper case") << QByteArray("x_oauth_clientapp") << QStringLiteral("BBS.EXAMPLE")
                                          << forum << true;
    QTest::newRow("forum host with a port") << QByteArray("x_oauth_clientapp") << QStringLiteral("127.0.0.1")
                                            << QStringLiteral("127.0.0.1:8443") << true;
    // When the forum host is an IP address, no subdomain rule applies, so "5.127.0.0.1" fails even
    // though it ends in ".127.0.0.1".
    QTest::newRow("an address has no subdomains")
        << QByteArray("x_oauth_clientapp") << QStringLiteral("5.127.0.0.1") << QStringLiteral("127.0.0.1:8443")
        << false;
    QTest::newRow("other port is the same host") << QByteArray("x_oauth_clientapp") << QStringLiteral("127.0.0.1")
                                                 << QStringLiteral("127.0.0.1:9") << true;
    QTest::newRow("ipv6 in brackets") << QByteArray("x_oauth_clientapp") << QStringLiteral("[::1]")
                                      << QStringLiteral("[::1]:8443") << true;
    // An empty domain or an empty forum host makes the check fail rather than match everything.
    QTest::newRow("no domain") << QByteArray("x_oauth_clientapp") << QString() << forum << false;
    QTest::newRow("empty forum host") << QByteArray("x_oauth_clientapp") << forum << QString() << false;
}

void TestOAuthCookie::signInCookie()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, domain);
    QFETCH(QString, forumHost);
    QFETCH(bool, counts);
    // The value is the same in every row, so only the name, the domain and the forum host decide
    // the result.
    QNetworkCookie cookie(name, "%7B%22username%22%3A%22a%22%7D");
    cookie.setDomain(domain);
    QCOMPARE(OAuthCookie::isSignInCookie(cookie, forumHost), counts);
}

void TestOAuthCookie::user_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("userName");

    // The value may be percent-encoded with upper- or lower-case hex, or be plain JSON. It is
    // valid only when the decoded text parses as a JSON object.
    QTest::newRow("chinese username, percent-encoded utf-8")
        << QByteArray("%7B%22username%22%3A%22%E5%BC%A0%E4%B8%89%22%2C%22uid%22%3A%2242%22%7D") << true
        << QStringLiteral("张三");
    QTest::newRow("lower-case hex digits") << QByteArray("%7b%22username%22%3a%22bob%22%7d") << true
                                           << QStringLiteral("bob");
    QTest::newRow("plain json needs no decoding") << QByteArray("{\"username\":\"amy\"}") << true
                                                  << QStringLiteral("amy");
    // A well-formed object stays valid even when username is missing or is not a string; userName
    // is then left empty.
    QTest::newRow("object without username") << QByteArray("%7B%7D") << true << QString();
    QTest::newRow("username not a string") << QByteArray("%7B%22username%22%3A5%7D") << true << QString();
    // Text that is not JSON, a JSON array, truncated JSON and an empty value all give an invalid
    // user with no name.
    QTest::newRow("not json") << QByteArray("deleted") << false << QString();
    QTest::newRow("json array") << QByteArray("%5B%22username%22%5D") << false << QString();
    QTest::newRow("json truncated") << QByteArray("%7B%22username%22%3A%22a") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
}

void TestOAuthCookie::user()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, valid);
    QFETCH(QString, userName);
    const QNetworkCookie cookie("x_oauth_clientapp", value);
    // Chaining decodedValue into userFromValue tests percent-decoding and JSON parsing together,
    // so a failing row does not show which step failed.
    const OAuthCookie::User user = OAuthCookie::userFromValue(OAuthCookie::decodedValue(cookie));
    QCOMPARE(user.valid, valid);
    QCOMPARE(user.userName, userName);
}

// The test runs without a GUI application object. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp rather than in a header.
QTEST_GUILESS_MAIN(TestOAuthCookie)
#include "tst_oauthcookie.moc"
