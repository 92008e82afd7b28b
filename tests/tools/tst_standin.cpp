#include "certtrust.h"
#include "standinprocess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>

// The stand-in server as a real process on loopback: every test starts its
// own with the options it needs and talks to it as the client does (Qt
// Network over TLS with the run's authority trusted), or over a raw socket
// where the bytes on the wire are the point.
namespace {

// Upper bound for every wait in these tests: a minute, far beyond what a working server needs.
constexpr int kWaitMs = 60 * 1000;
// Targets the client requests; kWechatPath lies under kOauthPath, and the provider pages add qq/
// or github/ to kOauthPath.
const QString kLoginPath = QStringLiteral("/member.php?mod=logging&action=login");
const QString kOauthPath = QStringLiteral("/source/plugin/onexin_oauthlogin/open/");
const QString kWechatPath = QStringLiteral("/source/plugin/onexin_oauthlogin/open/wechat/");

// As the client hashes a password: MD5 of its Latin-1 bytes, lower-case hex.
QByteArray md5Hex(const QString &password)
{
    // The fixture passwords are ASCII, so their Latin-1 bytes are the same as their UTF-8 bytes;
    // the hash is 32 lower-case hex digits.
    return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex();
}

// The sign-in body exactly as the client builds it.
QByteArray signInBody(const QString &user, const QByteArray &passwordHash)
{
    // The name is percent-encoded from its UTF-8 bytes, so 张三 goes as %E5%BC%A0%E4%B8%89; the hex
    // hash needs no encoding and is appended as it is.
    return "mod=logging&action=login&loginsubmit=yes&infloat=yes&lssubmit=yes&inajax=1&username="
        + user.toUtf8().toPercentEncoding() + "&password=" + passwordHash;
}

// The client's reading of a sign-in reply: which marker decides, and what it
// takes out of the text.
struct ClientView
{
    // The marker found in the reply, or empty when it holds none of the three; the other fields
    // stay empty unless that marker's branch fills them.
    QString marker;
    QString displayName;
    QString uid;
    QString message;
};

ClientView readAsClient(const QString &reply)
{
    ClientView view;
    // The success marker is checked first, so a reply holding both markers is read as a success.
    if (reply.contains(QLatin1String("succeedhandle_"))) {
        view.marker = QStringLiteral("succeedhandle_");
        QString text = reply;
        // Quotes are removed before reading, so uid:'1001' matches the pattern as uid:1001 and the
        // display name carries no quote characters.
        text.remove(QLatin1Char('\''));
        view.uid = QRegularExpression(QStringLiteral("uid:(\\d+)")).match(text).captured(1);
        const int font = text.indexOf(QLatin1String("<font color"));
        const int end = text.indexOf(QLatin1String("</font>,uid"));
        // The element runs from "<font color" to just before "</font>,uid", or to the end when
        // that is missing; the name is what follows its first '>', so "<font color=x>Alice
        // A</font>,uid:1001" gives "Alice A".
        const QString element = text.mid(font, end < 0 ? -1 : end - font);
        view.displayName = element.mid(element.indexOf(QLatin1Char('>')) + 1);
    } else if (reply.contains(QLatin1String("errorhandle_"))) {
        view.marker = QStringLiteral("errorhandle_");
        // The message is taken from a fixed offset after "<root>" up to the first "<script", or to
        // the end of the reply when there is none.
        const int start = reply.indexOf(QLatin1String("<root>")) + 15;
        const int end = reply.indexOf(QLatin1String("<script"));
        view.message = reply.mid(start, end < 0 ? -1 : end - start);
    } else if (reply.contains(QLatin1String("CDATA"))) {
        view.marker = QStringLiteral("CDATA");
    }
    return view;
}

// What fetch keeps of one reply. status stays 0 when no HTTP answer arrived at all, for example
// after a failed TLS handshake.
struct Reply
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QList<QSslCertificate> peerChain;

    // Header names compare without case and the first match wins; an absent header gives an empty
    // value, which the tests compare with an empty expectation.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &pair : headers) {
            if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
                return pair.second;
        }
        return {};
    }
};

// A raw HTTP response: status, headers and body as they came.
struct RawResponse
{
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;

    // Parses a whole response read from a plain socket, without following chunking or compression.
    static RawResponse parse(const QByteArray &bytes)
    {
        RawResponse response;
        // Head and body part at the first blank line; without one, headEnd is -1, left(-1) keeps
        // all the bytes as head and the body stays empty.
        const int headEnd = bytes.indexOf("\r\n\r\n");
        // Lines split on '\n' keep their trailing '\r'; trimmed() removes it from the values, and
        // names end at the colon before it.
        const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
        // The status is the second word of the first line, so "HTTP/1.1 413 Payload Too Large"
        // gives 413 and empty input gives 0.
        response.status = lines.value(0).split(' ').value(1).toInt();
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            // Names are stored in lower case; a repeated header keeps only its last value.
            response.headers.insert(lines.at(i).left(colon).toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        response.body = headEnd < 0 ? QByteArray() : bytes.mid(headEnd + 4);
        return response;
    }
};

// One entry per line of the server's request log, empty lines dropped; no log file yet gives an
// empty list.
QStringList logLines(const StandinProcess &server)
{
    QFile file(server.requestLog());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestStandin : public QObject
{
    Q_OBJECT
private:
    // Created once for the whole run and shared by every test; files written into it by one test
    // stay there for the next.
    QTemporaryDir m_fixture;

    QString fixturePath(const QString &name) const { return m_fixture.filePath(name); }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Starts a server with the fixture's users and trusts its authority.
    bool startServer(StandinProcess &server)
    {
        // start() fails when the server cannot start or listen; error() then says why.
        if (!server.start())
            return false;
        // The server's authority file must add exactly one authority to the trusted set, or the
        // HTTPS requests that follow would fail.
        return CertTrust::addTrustedCaFile(server.caFile()) == 1;
    }

    bool fetch(const QUrl &url, Reply *out, const QByteArray &method = "GET", const QByteArray &body = {},
               const QSslConfiguration *tls = nullptr)
    {
        QNetworkRequest request(url);
        // Every request is sent as a form, as the client's sign-in is, also GETs that carry no
        // body.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        if (tls)
            request.setSslConfiguration(*tls);
        // A manager of its own: a shared one would keep connections to a
        // port that a later server of this test may get again, with the TLS
        // settings of the earlier one.
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
        // qWaitFor keeps the event loop turning; on a time-out the reply is read as it stands and
        // fetch returns false, so the caller's QVERIFY fails.
        const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, kWaitMs);
        out->error = reply->error();
        out->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out->body = reply->readAll();
        out->headers = reply->rawHeaderPairs();
        // Read before returning, since the reply belongs to the manager, which is destroyed when
        // fetch ends.
        out->peerChain = reply->sslConfiguration().peerCertificateChain();
        return finished;
    }

    // Writes bytes on a fresh plain connection and returns all that comes
    // back until the server closes it.
    static QByteArray rawExchange(quint16 port, const QByteArray &bytes)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(kWaitMs))
            return {};
        socket.write(bytes);
        QByteArray received;
        // Each poll takes what has arrived so far; the wait ends only once the server has closed
        // the connection.
        const bool closed = QTest::qWaitFor(
            [&] {
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            kWaitMs);
        // A server that never closes gives nothing: no status to compare.
        return closed ? received + socket.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.isValid());
        // The server's user file: a comment line, then tab-separated name, MD5 of the password,
        // uid and display name; the blank line in the middle must be skipped, since every server
        // started with this file is expected to start. alice comes first, which the QQ page and
        // WeChat pairing depend on.
        const QByteArray users = "# name\tmd5\tuid\tdisplay name\n"
                                 "alice\t" + md5Hex(QStringLiteral("secret1")) + "\t1001\tAlice A\n"
                                 "\n"
                                 "张三\t" + md5Hex(QStringLiteral("zhang-pw")) + "\t1002\t小张\n";
        QVERIFY(writeFile(fixturePath(QStringLiteral("users.txt")), users));
        QVERIFY(QDir().mkpath(fixturePath(QStringLiteral("www/help"))));
        QVERIFY(writeFile(fixturePath(QStringLiteral("www/page.html")), "<p>产品页</p>"));
        QVERIFY(writeFile(fixturePath(QStringLiteral("www/help/index.html")), "<p>帮助</p>"));
        QVERIFY(writeFile(fixturePath(QStringLiteral("secret.txt")), "outside-secret"));
        // www/link-out points back at the fixture's root, so /link-out/secret.txt would reach a
        // file outside www; pages expects 404 for it.
        QVERIFY(QFile::link(m_fixture.path(), fixturePath(QStringLiteral("www/link-out"))));
    }

    void signIn_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("message");

        // The refusal text the client shows for a wrong name or password.
        const QString refusal = QStringLiteral("登录失败，用户名或密码错误");
        QTest::newRow("known user") << QStringList() << "alice" << "secret1" << "succeedhandle_" << "Alice A"
                                    << "1001" << "";
        QTest::newRow("known user with a Chinese name")
            << QStringList() << "张三" << "zhang-pw" << "succeedhandle_" << "小张" << "1002" << "";
        QTest::newRow("wrong password") << QStringList() << "alice" << "secret2" << "errorhandle_" << "" << ""
                                        << refusal;
        QTest::newRow("unknown user") << QStringList() << "bob" << "secret1" << "errorhandle_" << "" << "" << refusal;
        // Names compare with case: Alice is not alice and is refused.
        QTest::newRow("user name differing in case") << QStringList() << "Alice" << "secret1" << "errorhandle_"
                                                     << "" << "" << refusal;
        // With --login-reply cdata the reply holds a CDATA section and neither handle marker, so
        // the client reads no result from it.
        QTest::newRow("only CDATA when asked")
            << QStringList{"--login-reply", "cdata"} << "alice" << "secret1" << "CDATA" << "" << "" << "";
    }
    void signIn()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, marker);
        QFETCH(QString, displayName);
        QFETCH(QString, uid);
        QFETCH(QString, message);

        // Row options come first; the user file is always added.
        StandinProcess server(options + QStringList{"--users", fixturePath("users.txt")});
        QVERIFY2(startServer(server), qPrintable(server.error()));
        const QByteArray body = signInBody(user, md5Hex(password));
        Reply reply;
        QVERIFY(fetch(QUrl("https://" + server.hostAndPort() + kLoginPath), &reply, "POST", body));
        QCOMPARE(reply.error, QNetworkReply::NoError);
        QCOMPARE(reply.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        const QString text = QString::fromUtf8(reply.body);
        QVERIFY2(text.startsWith(QLatin1String("<?xml")), qPrintable(text));
        const ClientView view = readAsClient(text);
        QCOMPARE(view.marker, marker);
        QCOMPARE(view.displayName, displayName);
        QCOMPARE(view.uid, uid);
        QCOMPARE(view.message, message);
        // The raw reply carries the uid quoted, although readAsClient reads it with the quotes
        // removed.
        if (marker == QLatin1String("succeedhandle_"))
            QVERIFY2(text.contains(QStringLiteral("</font>,uid:'%1'").arg(uid)), qPrintable(text)); // quoted
        // In CDATA mode neither marker may appear anywhere, not even one that readAsClient would
        // miss.
        if (marker == QLatin1String("CDATA"))
            QVERIFY(!text.contains(QLatin1String("handle_")));
        // The log holds the body as sent: the hash, never a clear password.
        QCOMPARE(logLines(server), QStringList{"POST " + kLoginPath + "\t" + QString::fromLatin1(body).replace("%", "%25")});
    }

    void requestLog_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");

        // Tab, carriage return and line feed become %09, %0D and %0A, and '%' itself becomes %25,
        // so a logged "c%2541" cannot be confused with a sent "cA"; each request stays on one log
        // line.
        QTest::newRow("line breaks, tab and percent escaped") << QByteArray("a\tb\r\nc%41\n") << "a%09b%0D%0Ac%2541%0A";
        QTest::newRow("no body") << QByteArray() << "";
        // Bytes other than those four, UTF-8 included, go into the log unchanged.
        QTest::newRow("UTF-8 as it stands") << QByteArray("名=值&x=1") << "名=值&x=1";
    }
    void requestLog()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);

        StandinProcess server;
        QVERIFY2(startServer(server), qPrintable(server.error()));
        Reply reply;
        // Plain HTTP to an unknown target with a query: answered 404, yet logged with its query.
        QVERIFY(fetch(QUrl("http://" + server.hostAndPort() + "/nowhere?q=1"), &reply, "POST", body));
        // An unknown target is still logged, query included.
        QCOMPARE(reply.status, 404);
        QCOMPARE(logLines(server), QStringList{"POST /nowhere?q=1\t" + logged});
    }

    void pages_data()
    {
        QTest::addColumn<QString>("url"); // scheme://HOST + path
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("contains");

        const QByteArray html = "text/html; charset=utf-8";
        // The same host and port answer plain HTTP here and TLS in other rows.
        QTest::newRow("registration page over plain HTTP")
            << "http://HOST/member.php?mod=astrelbbsregister" << 200 << html << "注册";
        // The QQ start page fills in the first user of the user file.
        QTest::newRow("QQ start page offers the first user")
            << "https://HOST" + kOauthPath + "qq/" << 200 << html << "name=\"username\" value=\"alice\"";
        QTest::newRow("GitHub start page posts back to itself")
            << "https://HOST" + kOauthPath + "github/" << 200 << html
            << "method=\"post\" action=\"" + kOauthPath + "github/\"";
        // The code from rd appears in the waiting page.
        QTest::newRow("WeChat login page waits for the scan")
            << "https://HOST" + kWechatPath + "?action=login&rd=042517" << 200 << html << "042517 等待扫描";
        // A check without rd is refused with 400 as plain text.
        QTest::newRow("WeChat check without a code") << "https://HOST" + kWechatPath + "?action=check" << 400
                                                     << QByteArray("text/plain; charset=utf-8") << "400";
        QTest::newRow("static file") << "https://HOST/page.html" << 200 << html << "产品页";
        // A folder target ending in a slash is answered with its index.html.
        QTest::newRow("folder answers its index.html") << "http://HOST/help/" << 200 << html << "帮助";
        QTest::newRow("unknown path") << "https://HOST/missing.html" << 404 << QByteArray("text/plain; charset=utf-8")
                                      << "404 Not Found";
        // The link's target lies outside www, so the server answers 404 and the secret file's text
        // never comes back.
        QTest::newRow("link inside the folder leading out") << "https://HOST/link-out/secret.txt" << 404
                                                            << QByteArray("text/plain; charset=utf-8") << "404";
    }
    void pages()
    {
        QFETCH(QString, url);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, contains);

        StandinProcess server({"--users", fixturePath("users.txt"), "--www", fixturePath("www")});
        QVERIFY2(startServer(server), qPrintable(server.error()));
        Reply reply;
        // HOST in the row's URL becomes the running server's host and port.
        QVERIFY(fetch(QUrl(QString(url).replace("HOST", server.hostAndPort())), &reply));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("Content-Type"), contentType);
        QVERIFY2(QString::fromUtf8(reply.body).contains(contains), reply.body.constData());
    }

    // Qt would clean these paths before sending, so they go over a raw socket.
    void traversalRefused_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("parent step") << QByteArray("/../secret.txt");
        QTest::newRow("encoded parent step") << QByteArray("/%2e%2e/secret.txt");
        QTest::newRow("encoded slash") << QByteArray("/help/..%2f..%2fsecret.txt");
        QTest::newRow("backslash") << QByteArray("/..%5csecret.txt");
    }
    void traversalRefused()
    {
        QFETCH(QByteArray, target);

        StandinProcess server({"--www", fixturePath("www")});
        // Plain HTTP on a raw socket, so the authority need not be trusted.
        QVERIFY2(server.start(), qPrintable(server.error()));
        const RawResponse response = RawResponse::parse(
            rawExchange(server.port(), "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        QCOMPARE(response.status, 404);
        QVERIFY(!response.body.contains("outside-secret"));
    }

    void oauthCookie_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("name");

        // The third name tests decoding of '+', %26 and %22 in a form body.
        QTest::newRow("QQ") << "qq" << "alice";
        QTest::newRow("GitHub with a Chinese name") << "github" << "张三";
        QTest::newRow("name with blank, ampersand and quote") << "qq" << "a b&c\"d";
    }
    void oauthCookie()
    {
        QFETCH(QString, provider);
        QFETCH(QString, name);

        StandinProcess server({"--users", fixturePath("users.txt")});
        QVERIFY2(startServer(server), qPrintable(server.error()));
        // As a browser submits the form.
        QByteArray form = "username=" + name.toUtf8().toPercentEncoding(" ");
        // toPercentEncoding(" ") leaves blanks unencoded so they can be turned into '+', as a
        // browser does: "a b&c\"d" goes as "a+b%26c%22d".
        form.replace(' ', '+');
        Reply reply;
        QVERIFY(fetch(QUrl("https://" + server.hostAndPort() + kOauthPath + provider + "/"), &reply, "POST", form));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("登录成功"));

        // One Set-Cookie with Path=/ and no Domain attribute, so the cookie applies to the host
        // that set it.
        const QByteArray setCookie = reply.header("Set-Cookie");
        QVERIFY2(setCookie.endsWith("; Path=/"), setCookie.constData());
        QVERIFY(!setCookie.toLower().contains("domain"));
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(setCookie);
        QCOMPARE(cookies.size(), 1);
        QVERIFY(cookies.first().name().contains("oauth_clientapp"));
        QCOMPARE(cookies.first().path(), QStringLiteral("/"));
        QJsonParseError error;
        // The cookie's value is percent-encoded JSON whose username is exactly the name sent.
        const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(cookies.first().value()),
                                                           &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(json.isObject());
        QCOMPARE(json.object().value("username").toString(), name);
    }

    void wechatPairing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("confirmRequest");
        QTest::addColumn<QString>("confirmQuery"); // after "rd=CODE"
        QTest::addColumn<int>("confirmStatus");
        QTest::addColumn<QString>("uid");  // empty: never confirmed
        QTest::addColumn<QString>("name");

        // Without user= the code is confirmed for the first user in the file, alice with uid 1001.
        QTest::newRow("confirmed for the first user") << QStringList() << true << "" << 200 << "1001" << "alice";
        QTest::newRow("confirmed for a named user")
            << QStringList() << true << "&user=%E5%BC%A0%E4%B8%89" << 200 << "1002" << "张三";
        // An unknown user is refused with 404, and the code stays unconfirmed.
        QTest::newRow("confirm for an unknown user") << QStringList() << true << "&user=nobody" << 404 << "" << "";
        // No confirm request is made; the server confirms the code on its own after the given
        // delay.
        QTest::newRow("confirmed automatically after the delay")
            << QStringList{"--wechat-confirm-after", "300"} << false << "" << 0 << "1001" << "alice";
    }
    void wechatPairing()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, confirmRequest);
        QFETCH(QString, confirmQuery);
        QFETCH(int, confirmStatus);
        QFETCH(QString, uid);
        QFETCH(QString, name);

        StandinProcess server(options + QStringList{"--users", fixturePath("users.txt")});
        QVERIFY2(startServer(server), qPrintable(server.error()));
        const QString base = "https://" + server.hostAndPort();
        const QUrl check(base + kWechatPath + "?action=check&rd=318705");
        Reply reply;
        // Not confirmed yet, also when an automatic confirmation is running.
        QVERIFY(fetch(check, &reply));
        // An unconfirmed check answers 400 inside a JSON body.
        QCOMPARE(reply.body, QByteArray("{\"status\":400}"));
        QCOMPARE(reply.header("Content-Type"), QByteArray("application/json"));

        if (confirmRequest) {
            QVERIFY(fetch(QUrl(base + "/standin/wechat/confirm?rd=318705" + confirmQuery), &reply));
            QCOMPARE(reply.status, confirmStatus);
            if (confirmStatus == 200)
                QCOMPARE(reply.body, QByteArray("confirmed"));
        }
        QJsonObject answer;
        // True only once the check answers status 200; answer keeps the last reply for the checks
        // that follow.
        const auto poll = [&] {
            if (!fetch(check, &reply))
                return false;
            answer = QJsonDocument::fromJson(reply.body).object();
            return answer.value("status").toInt() == 200;
        };
        if (uid.isEmpty()) {
            // One poll is enough here: the confirm request was already refused, so nothing could
            // confirm the code later.
            QVERIFY(!poll());
            QCOMPARE(answer.value("status").toInt(), 400);
            return;
        }
        // Polls until confirmed or kWaitMs has passed, which also covers waiting for the automatic
        // confirmation.
        QVERIFY(QTest::qWaitFor(poll, kWaitMs));
        QVERIFY(answer.value("uid").isString()); // the plugin sends the uid as a string
        QCOMPARE(answer.value("uid").toString(), uid);
        QCOMPARE(answer.value("username").toString(), name);
        // Another code is not touched by this one's confirmation.
        QVERIFY(fetch(QUrl(base + kWechatPath + "?action=check&rd=999999"), &reply));
        QCOMPARE(reply.body, QByteArray("{\"status\":400}"));
    }

    void updateServer_data()
    {
        QTest::addColumn<QStringList>("options"); // PACKAGE, SIGNATURE and CVBODY stand for fixture files
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");        // empty: the package's bytes
        QTest::addColumn<QByteArray>("disposition"); // empty: no such header
        QTest::addColumn<QByteArray>("signature");   // empty: no such header
        QTest::addColumn<bool>("lengthSent");        // Content-Length: the whole body's size
        QTest::addColumn<int>("bodyBytes");          // received; -1: all of the body

        const QByteArray text = "text/plain; charset=utf-8";
        const QByteArray zip = "application/zip";
        // Without --package-name the disposition uses the package file's own name.
        const QByteArray ownName = "attachment; filename=Korvan_1.0.2.7.zip";
        const QByteArray cv = "/cv/Korvan";
        const QByteArray up = "/up/Korvan";
        const QByteArray notFound = "404 Not Found\n";
        QTest::newRow("version from the options")
            << QStringList{"--version", "1.0.2.7", "--notes", "修复了下载队列"} << cv << 200
            << QByteArray("application/json")
            << QJsonDocument(QJsonObject{{"verNum", "1.0.2.7"}, {"verInfo", "修复了下载队列"}}).toJson(QJsonDocument::Compact)
            << QByteArray() << QByteArray() << true << -1;
        QTest::newRow("version body as it stands")
            << QStringList{"--version", "9.9.9.9", "--cv-body", "CVBODY"} << cv << 200 << text
            << QByteArray("<html>not json</html>") << QByteArray() << QByteArray() << true << -1;
        QTest::newRow("no version configured")
            << QStringList() << cv << 404 << text << notFound << QByteArray() << QByteArray() << true << -1;
        QTest::newRow("package under its file name")
            << QStringList{"--package", "PACKAGE"} << up << 200 << zip << QByteArray() << ownName << QByteArray()
            << true << -1;
        // The given name is sent as it stands, "../x.zip" included; the signature file's leading
        // blanks and trailing newline are dropped, so "  c2lnbmF0dXJl+/==\n" becomes the header
        // value c2lnbmF0dXJl+/==.
        QTest::newRow("package under a given name, signed")
            << QStringList{"--package", "PACKAGE", "--package-name", "../x.zip", "--signature", "SIGNATURE"} << up
            << 200 << zip << QByteArray() << QByteArray("attachment; filename=../x.zip")
            << QByteArray("c2lnbmF0dXJl+/==") << true << -1;
        // Quotes in the given name are kept as they are, not added or removed.
        QTest::newRow("package under a quoted name")
            << QStringList{"--package", "PACKAGE", "--package-name", "\"u.zip\""} << up << 200 << zip << QByteArray()
            << QByteArray("attachment; filename=\"u.zip\"") << QByteArray() << true << -1;
        // Without a length the end of the body is known only when the server closes the
        // connection.
        QTest::newRow("package without a length")
            << QStringList{"--package", "PACKAGE", "--no-content-length"} << up << 200 << zip << QByteArray()
            << ownName << QByteArray() << false << -1;
        // 1234 of the 5000 bytes are sent while Content-Length still promises 5000; the server
        // then closes.
        QTest::newRow("package cut off under the full length")
            << QStringList{"--package", "PACKAGE", "--cut-after", "1234"} << up << 200 << zip << QByteArray()
            << ownName << QByteArray() << true << 1234;
        QTest::newRow("package cut off without a length")
            << QStringList{"--package", "PACKAGE", "--cut-after", "1234", "--no-content-length"} << up << 200 << zip
            << QByteArray() << ownName << QByteArray() << false << 1234;
        QTest::newRow("no package configured")
            << QStringList() << up << 404 << text << notFound << QByteArray() << QByteArray() << true << -1;
    }
    void updateServer()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, disposition);
        QFETCH(QByteArray, signature);
        QFETCH(bool, lengthSent);
        QFETCH(int, bodyBytes);

        QByteArray package;
        // 5000 bytes of i*7%251 (0, 7, 14, ...), not one repeated byte, so a cut or shifted body
        // compares unequal.
        for (int i = 0; i < 5000; ++i)
            package += char(i * 7 % 251);
        const QString packageFile = fixturePath("Korvan_1.0.2.7.zip");
        QVERIFY(writeFile(packageFile, package));
        QVERIFY(writeFile(fixturePath("signature.txt"), "  c2lnbmF0dXJl+/==\n"));
        QVERIFY(writeFile(fixturePath("cv.txt"), "<html>not json</html>"));
        // A placeholder is replaced only where an argument is exactly that word, never inside a
        // longer one.
        options.replaceInStrings(QRegularExpression("^PACKAGE$"), packageFile);
        options.replaceInStrings(QRegularExpression("^SIGNATURE$"), fixturePath("signature.txt"));
        options.replaceInStrings(QRegularExpression("^CVBODY$"), fixturePath("cv.txt"));
        if (body.isEmpty())
            body = package;
        // bodyBytes of -1 means all of the body: 5000 for a package, 14 for "404 Not Found\n", 21
        // for the CVBODY text.
        const bool whole = bodyBytes < 0;
        if (whole)
            bodyBytes = body.size();

        StandinProcess server(options);
        QVERIFY2(server.start(), qPrintable(server.error()));
        // Without "Connection: close" the exchange ends only when the server
        // closes on its own, as it must after a reply without a length or cut off.
        const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + QByteArray(lengthSent && whole ? "Connection: close\r\n" : "") + "\r\n";
        // The server is started without trusting its authority, since this exchange is plain HTTP
        // on a raw socket.
        const RawResponse response = RawResponse::parse(rawExchange(server.port(), request));
        QCOMPARE(response.status, status);
        QCOMPARE(response.headers.value("content-type"), contentType);
        QCOMPARE(response.headers.value("content-disposition"), disposition);
        QCOMPARE(response.headers.value("x-package-signature"), signature);
        // When sent, Content-Length is the full body's size even for a cut body, e.g. 5000 while
        // only 1234 bytes arrive.
        QCOMPARE(response.headers.value("content-length"), lengthSent ? QByteArray::number(body.size()) : QByteArray());
        QCOMPARE(response.body.size(), bodyBytes);
        QCOMPARE(response.body, body.left(bodyBytes));
    }

    void limits_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");

        // Connection: close lets each exchange end with the answer; the headers row has none, so
        // there the server must close after refusing.
        const QByteArray post = "POST " + kLoginPath.toLatin1() + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
        const QByteArray atLimit(64 * 1024, 'a');
        // 65536 body bytes are accepted, one more is refused with 413; headers over 16 KiB give
        // 431, a chunked body 411, and a request line without a version 400.
        QTest::newRow("body of 64 KiB taken")
            << post + "Content-Length: 65536\r\n\r\n" + atLimit << 200;
        QTest::newRow("body over 64 KiB refused")
            << post + "Content-Length: 65537\r\n\r\n" + atLimit + "a" << 413;
        QTest::newRow("headers over 16 KiB refused")
            << "GET /cv/Korvan HTTP/1.1\r\nX-Filler: " + QByteArray(16 * 1024, 'b') + "\r\n\r\n" << 431;
        QTest::newRow("chunked body refused")
            << post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n" << 411;
        QTest::newRow("malformed request line") << QByteArray("GET /cv/Korvan\r\n\r\n") << 400;
    }
    void limits()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);

        StandinProcess server({"--users", fixturePath("users.txt")});
        QVERIFY2(server.start(), qPrintable(server.error()));
        QCOMPARE(RawResponse::parse(rawExchange(server.port(), request)).status, status);
    }

    void connectionLimit()
    {
        // --version makes /cv/Korvan answer 200, used below to show that held connections still
        // work.
        StandinProcess server({"--version", "1.0.2.7"});
        QVERIFY2(server.start(), qPrintable(server.error()));
        QList<QTcpSocket *> held;
        // Deletes every held socket on any way out, a failed QVERIFY included.
        auto cleanup = qScopeGuard([&held] { qDeleteAll(held); });
        // Sixteen connections are opened and kept without sending a request, filling the places
        // the server allows.
        for (int i = 0; i < 16; ++i) {
            auto *socket = new QTcpSocket;
            held.append(socket);
            socket->connectToHost(QHostAddress::LocalHost, server.port());
            QVERIFY(socket->waitForConnected(kWaitMs));
        }
        // One more is closed as soon as it is accepted, while the 16 stay.
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, server.port());
        // The seventeenth connection is accepted and then closed by the server.
        QVERIFY(QTest::qWaitFor([&] { return extra.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
        for (QTcpSocket *socket : qAsConst(held))
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        // The held ones still work, and a freed place is taken again.
        held.first()->write("GET /cv/Korvan HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // Connection: close makes the server hang up after answering, which ends this wait.
        QVERIFY(QTest::qWaitFor([&] { return held.first()->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
        QVERIFY(held.first()->readAll().startsWith("HTTP/1.1 200 OK"));
        // Polled, because the place the first socket freed may be given back a moment later;
        // HTTP/1.0 without keep-alive makes the server close after answering.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return RawResponse::parse(rawExchange(server.port(), "GET /cv/Korvan HTTP/1.0\r\n\r\n")).status == 200;
            },
            kWaitMs));
    }

    // The answer (the package, or nothing), then filler for as long as the
    // client reads, with no length; hanging up ends it, and the server goes
    // on serving.
    void endlessBody_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("packageFirst");
        // --endless-body sends the configured package first; --endless answers any target with the
        // given prefix with filler alone.
        QTest::newRow("package, then filler") << QStringList{"--endless-body"} << QByteArray("/up/Korvan") << true;
        QTest::newRow("filler alone, by target prefix")
            << QStringList{"--endless", "/cv/"} << QByteArray("/cv/Korvan") << false;
        QTest::newRow("a sign-in answered with filler")
            << QStringList{"--endless", "/member.php"} << kLoginPath.toLatin1() << false;
    }
    void endlessBody()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, path);
        QFETCH(bool, packageFirst);
        const QByteArray package(3000, 'p');
        const QString packageFile = fixturePath("endless.zip");
        QVERIFY(writeFile(packageFile, package));
        // Version and package are configured so that the other path asked after the hang-up
        // answers 200.
        StandinProcess server(QStringList{"--version", "1.0.2.7", "--package", packageFile} + options);
        QVERIFY2(server.start(), qPrintable(server.error()));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(client.waitForConnected(kWaitMs));
        client.write("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        constexpr int kWanted = 8 * 1024 * 1024; // far more than the package
        QByteArray received;
        // Stops once more than 8 MiB has arrived or the connection went down; the next check
        // requires that it is still up.
        QVERIFY(QTest::qWaitFor([&] {
            received += client.readAll();
            return received.size() > kWanted || client.state() != QAbstractSocket::ConnectedState;
        }, kWaitMs));
        QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
        const int bodyStart = received.indexOf("\r\n\r\n") + 4;
        const QByteArray head = received.left(bodyStart).toLower();
        QVERIFY(head.startsWith("http/1.1 200"));
        QVERIFY(!head.contains("content-length"));
        // With no length, the head says the connection will close.
        QVERIFY(head.contains("connection: close"));
        if (packageFirst)
            QCOMPARE(received.mid(bodyStart, package.size()), package);
        else
            QCOMPARE(received.mid(bodyStart, package.size()), QByteArray(package.size(), 'f'));
        // The client hangs up mid-body; the request that follows shows the server still answers on
        // a new connection.
        client.abort();
        const QByteArray otherPath = packageFirst ? "/cv/Korvan" : "/up/Korvan";
        const QByteArray other = rawExchange(server.port(), "GET " + otherPath + " HTTP/1.0\r\n\r\n");
        QCOMPARE(RawResponse::parse(other).status, 200);
    }

    // Blanks after an answer's body and gzip encoding that the client did
    // not ask for, by target prefix: the bytes on the wire, and the body as
    // a client that inflates reads it.
    void spoiledAnswers_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("blanks");        // after the usual answer
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<int>("maxWireBytes");  // of the body; -1: exactly the answer

        const QByteArray cv = "/cv/Korvan";
        // 70000 blanks after the usual answer, sent without compression.
        QTest::newRow("padded") << QStringList{"--pad", "70000:/cv/"} << cv << 70000 << false << -1;
        // Both prefixes match /cv/Korvan, so the paddings add up: 10 + 5 = 15 blanks.
        QTest::newRow("paddings add up") << QStringList{"--pad", "10:/cv/", "--pad", "5:/cv/Korvan"} << cv << 15
                                         << false << -1;
        // gzip is sent although the request asks for identity; the compressed body must stay
        // within 200 bytes.
        QTest::newRow("gzip-encoded") << QStringList{"--gzip", "/cv/"} << cv << 0 << true << 200;
        // 64 MiB of blanks in under 100 KiB.
        QTest::newRow("gzip-encoded and padded: inflates far beyond its size")
            << QStringList{"--gzip", "/cv/", "--pad", "67108864:/cv/"} << cv << 67108864 << true << 100 * 1024;
        // Neither prefix matches /cv/Korvan, so the answer comes without blanks or compression.
        QTest::newRow("another prefix leaves the answer alone")
            << QStringList{"--gzip", "/up/", "--pad", "9:/member.php"} << cv << 0 << false << -1;
    }
    void spoiledAnswers()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, path);
        QFETCH(int, blanks);
        QFETCH(bool, gzip);
        QFETCH(int, maxWireBytes);

        // No --notes is given, so verInfo is empty; the compact JSON holds no blank, so every
        // blank counted later is padding.
        const QByteArray answer =
            QJsonDocument(QJsonObject{{"verNum", "1.0.2.7"}, {"verInfo", ""}}).toJson(QJsonDocument::Compact);
        StandinProcess server(QStringList{"--version", "1.0.2.7"} + options);
        QVERIFY2(server.start(), qPrintable(server.error()));
        const RawResponse raw = RawResponse::parse(
            rawExchange(server.port(), "GET " + path + " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: identity\r\n"
                                                         "Connection: close\r\n\r\n"));
        QCOMPARE(raw.status, 200);
        QCOMPARE(raw.headers.value("content-encoding"), gzip ? QByteArray("gzip") : QByteArray());
        // Content-Length always matches the bytes on the wire, the compressed size when gzip is
        // used.
        QCOMPARE(raw.headers.value("content-length"), QByteArray::number(raw.body.size()));
        if (maxWireBytes < 0)
            QCOMPARE(raw.body, answer + QByteArray(blanks, ' '));
        else
            QVERIFY2(raw.body.size() <= maxWireBytes, QByteArray::number(raw.body.size()).constData());

        // Qt inflates what it asked to be compressed itself.
        Reply reply;
        // Plain HTTP, no authority needed; Qt asks for compression itself and inflates the reply.
        QVERIFY(fetch(QUrl("http://127.0.0.1:" + QString::number(server.port()) + QString::fromLatin1(path)), &reply));
        QCOMPARE(reply.error, QNetworkReply::NoError);
        // Inflated, the body is the answer plus the blanks, e.g. 67108864 blanks after the JSON in
        // the large row.
        QCOMPARE(reply.body.size(), answer.size() + blanks);
        QVERIFY(reply.body.startsWith(answer));
        QCOMPARE(reply.body.count(' '), blanks);
    }

    // Answers spoiled on the wire, by target prefix, for as long as the
    // client reads (the drip a byte a second); when it hangs up, the log
    // names how much it took.
    void spoil_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("start");  // what comes first
        QTest::addColumn<QByteArray>("filler"); // and then without end
        QTest::addColumn<int>("wanted");        // bytes read before hanging up

        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        // huge-chunk sends a chunked head carrying the package's disposition, then one chunk of
        // the largest size filled with 'f'; the other modes repeat filler in the header lines, one
        // header line or the status line.
        QTest::newRow("a chunk of the largest size, with the package's head")
            << "huge-chunk" << QByteArray("/up/Korvan") << ok << QByteArray("f") << 256 * 1024;
        QTest::newRow("header lines") << "header-lines" << QByteArray("/cv/Korvan") << ok
                                      << QByteArray("X-Filler: f\r\n") << 256 * 1024;
        QTest::newRow("one header line") << "header-line" << QByteArray("/cv/Korvan") << ok + "X-Filler: "
                                         << QByteArray("f") << 256 * 1024;
        QTest::newRow("a status line") << "status-line" << QByteArray("/cv/Korvan") << QByteArray("HTTP/1.1 200 ")
                                       << QByteArray("O") << 256 * 1024;
        // drip stops the reading after the first three bytes, "HTT".
        QTest::newRow("drip") << "drip" << QByteArray("/cv/Korvan") << QByteArray("HTT") << QByteArray() << 3;
    }
    void spoil()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, filler);
        QFETCH(int, wanted);
        const QString packageFile = fixturePath("spoiled.zip");
        QVERIFY(writeFile(packageFile, QByteArray(3000, 'p')));
        // The same mode is set for /up/ and /cv/, so each row picks its answer through its path.
        StandinProcess server({"--version", "1.0.2.7", "--package", packageFile, "--spoil", how + ":/up/",
                               "--spoil", how + ":/cv/"});
        QVERIFY2(server.start(), qPrintable(server.error()));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(client.waitForConnected(kWaitMs));
        client.write("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray received;
        QVERIFY(QTest::qWaitFor([&] {
            received += client.readAll();
            // Reading stops at wanted bytes or when the connection drops; it must still be up
            // afterwards.
            return received.size() >= wanted || client.state() != QAbstractSocket::ConnectedState;
        }, kWaitMs));
        QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
        QVERIFY(received.startsWith(start));
        if (how == QLatin1String("huge-chunk")) {
            const int bodyStart = received.indexOf("\r\n\r\n") + 4;
            const QByteArray head = received.left(bodyStart).toLower();
            QVERIFY(head.contains("transfer-encoding: chunked\r\n"));
            QVERIFY(head.contains("content-disposition: attachment; filename=spoiled.zip\r\n"));
            QVERIFY(!head.contains("content-length"));
            // The body opens with that chunk's size line and then filler.
            QVERIFY(received.mid(bodyStart).startsWith("7fffffffffffffff\r\nfff"));
        } else if (!filler.isEmpty()) {
            // The hundred filler units after start must each be exactly the filler, e.g. 100
            // "X-Filler: f\r\n" lines.
            const QByteArray rest = received.mid(start.size(), 100 * filler.size());
            QCOMPARE(rest.count(filler), 100);
        }
        client.abort();
        // After the hang-up the server records how many bytes the client took, at least as many as
        // were read.
        QTRY_COMPARE_WITH_TIMEOUT(server.spoiledTaken().size(), 1, kWaitMs);
        QVERIFY(server.spoiledTaken().first() >= received.size());
        QFile log(server.spoiledLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The spoiled log's line begins with the request's target, followed by a tab.
        QCOMPARE(log.readAll().split('\t').first(), path);
    }

    void hang()
    {
        // Both prefixes hang; /cv/Korvan matches neither and is answered.
        StandinProcess server({"--version", "1.0.2.7", "--hang", "/up/", "--hang", "/member.php?mod=logging"});
        QVERIFY2(server.start(), qPrintable(server.error()));
        QTcpSocket hung;
        hung.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(hung.waitForConnected(kWaitMs));
        hung.write("GET /up/Korvan HTTP/1.1\r\nHost: x\r\n\r\n");
        // Read and logged ...
        QVERIFY(QTest::qWaitFor([&] { return logLines(server).contains("GET /up/Korvan\t"); }, kWaitMs));
        // ... while a later request on another connection is answered ...
        const QByteArray other = rawExchange(server.port(), "GET /cv/Korvan HTTP/1.0\r\n\r\n");
        QCOMPARE(RawResponse::parse(other).status, 200);
        // ... and the hung one has received nothing and is still open.
        QCOMPARE(hung.bytesAvailable(), qint64(0));
        // A zero wait only checks that no bytes are pending now.
        QVERIFY(!hung.waitForReadyRead(0));
        QCOMPARE(hung.state(), QAbstractSocket::ConnectedState);
    }

    void transport_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("ownCertificate"); // --cert/--key instead of a made authority
        QTest::addColumn<QNetworkReply::NetworkError>("error");

        // Without a trusted authority the handshake must fail; with it, or with a given
        // certificate, it succeeds.
        QTest::newRow("plain HTTP") << "http" << true << false << QNetworkReply::NoError;
        QTest::newRow("TLS with the authority trusted") << "https" << true << false << QNetworkReply::NoError;
        QTest::newRow("TLS without it") << "https" << false << false << QNetworkReply::SslHandshakeFailedError;
        QTest::newRow("TLS with a given certificate") << "https" << true << true << QNetworkReply::NoError;
    }
    void transport()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, trusted);
        QFETCH(bool, ownCertificate);
        QFETCH(QNetworkReply::NetworkError, error);

        QStringList options{"--version", "1.0.2.7"};
        if (ownCertificate) {
            const QString openssl = QStandardPaths::findExecutable("openssl");
            QVERIFY2(!openssl.isEmpty(), "openssl is needed to make a certificate");
            QProcess make;
            make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                 fixturePath("own.key"), "-out", fixturePath("own.pem")});
            QVERIFY(make.waitForFinished(-1));
            QCOMPARE(make.exitCode(), 0);
            options += QStringList{"--cert", fixturePath("own.pem"), "--key", fixturePath("own.key")};
        }
        StandinProcess server(options);
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The default configuration is copied before trust is added and read again afterwards, so
        // the copy used holds the new authority.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (trusted) {
            QCOMPARE(CertTrust::addTrustedCaFile(server.caFile()), 1);
            tls = QSslConfiguration::defaultConfiguration();
            QVERIFY(tls.caCertificates().contains(QSslCertificate::fromPath(server.caFile()).value(0)));
            // That the system's stay trusted beside it (looked up when a
            // chain needs one, never held in this list) is checked against
            // an authority put in the system's folder: tst_signintrust.
        } else {
            // Whatever earlier tests added: the system's authorities alone.
            tls.setCaCertificates(QSslConfiguration::systemCaCertificates());
        }
        Reply reply;
        // The TLS settings are passed explicitly, so the untrusted row uses only the system's
        // authorities.
        QVERIFY(fetch(QUrl(scheme + "://" + server.hostAndPort() + "/cv/Korvan"), &reply, "GET", {}, &tls));
        QCOMPARE(reply.error, error);
        if (error != QNetworkReply::NoError)
            return;
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value("verNum").toString(), QStringLiteral("1.0.2.7"));
        if (scheme == QLatin1String("http"))
            return;
        // The chain a web view would be shown: accepted for the loopback
        // address (and for localhost with the made certificate), refused for
        // any other host name.
        QVERIFY(!reply.peerChain.isEmpty());
        QVERIFY(CertTrust::chainIsTrusted(reply.peerChain, "127.0.0.1"));
        // With the server's own authority localhost is accepted; with the given certificate it is
        // not.
        QCOMPARE(CertTrust::chainIsTrusted(reply.peerChain, "localhost"), !ownCertificate);
        QVERIFY(!CertTrust::chainIsTrusted(reply.peerChain, "bbs.astrel.example"));
    }

    void termination_data()
    {
        QTest::addColumn<int>("signalNumber");
        // Both signals must end the server normally with exit code 0.
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void termination()
    {
        QFETCH(int, signalNumber);

        StandinProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The signal goes straight to the server's process.
        QCOMPARE(::kill(pid_t(server.process().processId()), signalNumber), 0);
        QVERIFY(server.process().waitForFinished(-1));
        QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.process().exitCode(), 0);
        // Nothing but the log (and the authority the test asked for) in its folder.
        QCOMPARE(QDir(server.dir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"ca.pem", "requests.log"}));
    }

    void startErrors_data()
    {
        QTest::addColumn<QStringList>("arguments"); // USERS, BADUSERS stand for fixture files
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // Option errors give exit code 2; a malformed user file gives 1.
        QTest::newRow("no folder") << QStringList{"--version", "1"} << 2 << "--dir DIR is required";
        QTest::newRow("unknown option") << QStringList{"--dir", "DIR", "--colour"} << 2 << "colour";
        QTest::newRow("malformed users file") << QStringList{"--dir", "DIR", "--users", "BADUSERS"} << 1
                                              << "users file line 2";
        QTest::newRow("missing package") << QStringList{"--dir", "DIR", "--package", "/nonexistent/p.zip"} << 2
                                         << "cannot read /nonexistent/p.zip";
        // The user file stands in as an existing file for --cert alone.
        QTest::newRow("certificate without key") << QStringList{"--dir", "DIR", "--cert", "USERS"} << 2
                                                 << "--cert and --key go together";
        QTest::newRow("login reply mode unknown") << QStringList{"--dir", "DIR", "--login-reply", "xml"} << 2
                                                  << "cdata";
        QTest::newRow("padding without a prefix") << QStringList{"--dir", "DIR", "--pad", "100"} << 2
                                                  << "--pad wants BYTES:PREFIX";
        // 1073741825 is one byte more than 1 GiB (1073741824), so the padding is refused.
        QTest::newRow("padding over 1 GiB") << QStringList{"--dir", "DIR", "--pad", "1073741825:/cv/"} << 2
                                            << "--pad wants BYTES:PREFIX";
        QTest::newRow("gzip prefix not a path") << QStringList{"--dir", "DIR", "--gzip", "cv"} << 2
                                                << "--gzip wants a target prefix";
        QTest::newRow("spoiled in no known way") << QStringList{"--dir", "DIR", "--spoil", "slowly:/cv/"} << 2
                                                 << "--spoil wants HOW:PREFIX";
    }
    void startErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        // A fresh folder per row; its "d" does not exist before the run.
        QTemporaryDir dir;
        // Written into the shared fixture on every row, the same bytes each time.
        QVERIFY(writeFile(fixturePath("badusers.txt"), "alice\t" + md5Hex("x") + "\t1\tA\nbob\tnot-a-hash\t2\tB\n"));
        arguments.replaceInStrings(QRegularExpression("^DIR$"), dir.filePath("d"));
        arguments.replaceInStrings(QRegularExpression("^USERS$"), fixturePath("users.txt"));
        arguments.replaceInStrings(QRegularExpression("^BADUSERS$"), fixturePath("badusers.txt"));
        QProcess process;
        process.start(QStringLiteral(KORVAN_STANDIN_BIN), arguments);
        QVERIFY(process.waitForFinished(-1));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY(process.readAllStandardOutput().isEmpty()); // never "listening"
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(errors.contains(message), qPrintable(errors));
    }

    void portInUse()
    {
        StandinProcess first;
        QVERIFY2(first.start(), qPrintable(first.error()));
        // A second server on the first's port cannot listen, so start() fails and the process ends
        // with exit code 1.
        StandinProcess second({"--port", QString::number(first.port())});
        QVERIFY(!second.start());
        QVERIFY2(second.error().contains("cannot listen on 127.0.0.1:" + QString::number(first.port())),
                 qPrintable(second.error()));
        QCOMPARE(second.process().exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
