// Our own HTTP exchange behind QNetworkReply, against a server inside the
// test on loopback: the request as it goes on the wire, and what a caller of
// Qt's interface reads of each answer (status, headers, body, error), through
// the manager's finished() as the program's dialogs see it.
#include "boundedhttpreply.h"
#include "boundednetworkaccessmanager.h"
#include "boundedreply.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Upper bound for each wait on the loopback server, in milliseconds.
constexpr int kWaitMs = 30000;

// Answers every connection with the same bytes once its request (head and
// Content-Length body) is in, then closes it, or keeps it open.
class CannedServer : public QObject
{
public:
    // closeAfter decides whether each answer is followed by a close, which the rows that end the
    // body at the end of the connection, or cut it short, need.
    CannedServer(QByteArray answer, bool closeAfter)
        : m_answer(std::move(answer))
        , m_closeAfter(closeAfter)
    {
        // Listens on loopback at a port the system picks; port() reports it for the request URL.
        m_listener.listen(QHostAddress::LocalHost);
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_listener.nextPendingConnection()) {
                // Parented to the server, so the sockets are deleted with it.
                client->setParent(this);
                connect(client, &QTcpSocket::readyRead, this, [this, client] { take(client); });
            }
        });
    }

    quint16 port() const { return m_listener.serverPort(); }
    QList<QByteArray> requests() const { return m_requests; }

private:
    // Runs on each readyRead; bytes gather per socket in m_input until a whole request is in,
    // since a request may arrive in pieces.
    void take(QTcpSocket *client)
    {
        QByteArray &in = m_input[client];
        in += client->readAll();
        const int headEnd = in.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray lengthField = "\r\ncontent-length: ";
        // Searched in a lower-cased copy so the field name matches in any case; the leading \r\n
        // keeps it from matching the tail of another name.
        const int length = in.toLower().indexOf(lengthField);
        const int bodyBytes =
            length < 0 ? 0 : in.mid(length + lengthField.size(), in.indexOf('\r', length + 2) - length - lengthField.size()).toInt();
        // Waits for the head, its 4-byte blank line and the declared body: a head ending at offset
        // 100 with 26 body bytes needs 130 bytes.
        if (in.size() < headEnd + 4 + bodyBytes)
            return;
        // The full request is kept so request() can compare it byte for byte; the buffer is
        // cleared so a later request on the same socket starts fresh.
        m_requests << in;
        in.clear();
        client->write(m_answer);
        if (m_closeAfter)
            client->disconnectFromHost();
    }

    QTcpServer m_listener;
    QByteArray m_answer;
    bool m_closeAfter;
    QHash<QTcpSocket *, QByteArray> m_input;
    QList<QByteArray> m_requests;
};

// What a caller reads from a finished reply; the defaults stay when no finish comes in time.
struct Outcome
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    // Whether BoundedReply marked the reply as cut off for passing its limit.
    bool tooLarge = false;
    QList<QByteArray> headerNames;
};

// Sends request through a bounded manager, limited as the program's answers
// are, and reads the reply whole once the manager says it has finished.
Outcome fetch(BoundedNetworkAccessManager &manager, const QNetworkRequest &request,
              QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation,
              const QByteArray &body = QByteArray())
{
    Outcome outcome;
    // Made before the request goes out, so an early finish, such as that of a refused request, is
    // not missed.
    QSignalSpy finished(&manager, &QNetworkAccessManager::finished);
    // Only POST and GET have their own calls; any other operation is sent as a custom PUT, which
    // refused() relies on.
    QPointer<QNetworkReply> reply =
        operation == QNetworkAccessManager::PostOperation ? manager.post(request, body)
        : operation == QNetworkAccessManager::GetOperation ? manager.get(request)
                                                            : manager.sendCustomRequest(request, "PUT");
    // 64 KiB, below the 80 KiB body of the "body past the limit" row.
    BoundedReply::limit(reply, 64 * 1024);
    if (!QTest::qWaitFor([&] { return finished.count() > 0; }, kWaitMs))
        return outcome;
    outcome.error = reply->error();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.body = reply->isOpen() ? reply->readAll() : QByteArray(); // an aborted reply is closed
    outcome.tooLarge = BoundedReply::isTooLarge(reply);
    outcome.headerNames = reply->rawHeaderList();
    // The caller owns the reply; deleting it here leaves nothing behind for the next row.
    delete reply;
    return outcome;
}

QUrl local(quint16 port, const QString &path)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

} // namespace

class TestBoundedHttpReply : public QObject
{
    Q_OBJECT
private slots:
    // Lets QSignalSpy record the QNetworkReply pointer that finished() carries.
    void initTestCase() { qRegisterMetaType<QNetworkReply *>(); }
    void answer_data();
    void answer();
    void headers();
    void request();
    void refused_data();
    void refused();
};

void TestBoundedHttpReply::answer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    QTest::newRow("length") << ok + "Content-Length: 5\r\n\r\nhello" << false << QNetworkReply::NoError << 200
                            << QByteArray("hello");
    // Chunks of 5 and 6 bytes make the 11-byte body "hello world"; the zero-size chunk ends it.
    QTest::newRow("chunked") << ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"
                             << false << QNetworkReply::NoError << 200 << QByteArray("hello world");
    // No length and no chunking, so the body is whatever arrives until the server closes.
    QTest::newRow("to the end of the connection") << ok + "\r\n{}" << true << QNetworkReply::NoError << 200
                                                  << QByteArray("{}");
    // As Qt: the page comes with the error.
    QTest::newRow("not found, with its page") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")
                                              << false << QNetworkReply::ContentNotFoundError << 404
                                              << QByteArray("gone");
    QTest::newRow("server error") << QByteArray("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n") << false
                                  << QNetworkReply::ServiceUnavailableError << 503 << QByteArray();
    // The 302 is reported as it is, with no error and with its own body.
    QTest::newRow("redirect, not followed")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 2\r\n\r\nto") << false
        << QNetworkReply::NoError << 302 << QByteArray("to");
    // Nine bytes are announced and three sent before the close, so the error comes with the
    // partial body "hal".
    QTest::newRow("cut short") << ok + "Content-Length: 9\r\n\r\nhal" << true << QNetworkReply::RemoteHostClosedError
                               << 200 << QByteArray("hal");
    // No status line arrives, so the status stays 0.
    QTest::newRow("closed without an answer") << QByteArray() << true << QNetworkReply::RemoteHostClosedError << 0
                                              << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << true << QNetworkReply::ProtocolFailure << 0
                              << QByteArray();
    // One header line of kMaxHeadBytes bytes pushes the head past its bound before the head ends,
    // so the reply is cancelled with no status.
    QTest::newRow("head past its bound: too large")
        << ok + "X-F: " + QByteArray(HttpReplyParser::kMaxHeadBytes, 'f') + "\r\n\r\n" << false
        << QNetworkReply::OperationCanceledError << 0 << QByteArray();
    // The chunk size announces far more than is sent, and the reply is cancelled once 64 KiB of
    // body have come. The status 200 was already read, and the body is empty because the aborted
    // reply is closed.
    QTest::newRow("body past the limit: too large")
        << ok + "Transfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\n" + QByteArray(80 * 1024, 'f') << false
        << QNetworkReply::OperationCanceledError << 200 << QByteArray();
}

void TestBoundedHttpReply::answer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, closeAfter);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    CannedServer server(answer, closeAfter);
    BoundedNetworkAccessManager manager;
    const Outcome outcome = fetch(manager, QNetworkRequest(local(server.port(), QStringLiteral("/cv/Korvan"))));
    QCOMPARE(outcome.error, error);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.body, body);
    // tooLarge is expected exactly for the cancelled rows.
    QCOMPARE(outcome.tooLarge, error == QNetworkReply::OperationCanceledError);
}

// Names as sent, a name given twice joined as Qt joins it, the known
// headers read from them.
void TestBoundedHttpReply::headers()
{
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=a.zip\r\n"
                        "X-Twice: 1\r\nx-twice: 2\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nContent-Length: 3\r\n\r\nzip",
                        false);
    BoundedNetworkAccessManager manager;
    QSignalSpy finished(&manager, &QNetworkAccessManager::finished);
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(local(server.port(), QStringLiteral("/up/Korvan")))));
    // metaDataChanged must fire once, for the whole head.
    QSignalSpy metaData(reply.data(), &QNetworkReply::metaDataChanged);
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(metaData.count(), 1);
    QCOMPARE(reply->rawHeader("content-disposition"), QByteArray("attachment; filename=a.zip"));
    // A name given twice is found in any case, with its values joined by ", "; Set-Cookie values
    // are joined by a newline instead.
    QCOMPARE(reply->rawHeader("X-Twice"), QByteArray("1, 2"));
    QCOMPARE(reply->rawHeader("Set-Cookie"), QByteArray("a=1\nb=2"));
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 3);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), QByteArray("OK"));
    QCOMPARE(reply->readAll(), QByteArray("zip"));
}

// The bytes of a request: Host with the port, the request's own headers in
// their order, ours for the length and the connection.
void TestBoundedHttpReply::request()
{
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true);
    BoundedNetworkAccessManager manager;
    QNetworkRequest request(local(server.port(), QStringLiteral("/member.php?mod=logging&action=login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    // In the bytes sent, the 999 is replaced by the real body length, 26.
    request.setHeader(QNetworkRequest::ContentLengthHeader, 999); // ours counts
    BoundedReply::prepare(request);
    const QByteArray body = "username=amy&password=0123";
    QCOMPARE(fetch(manager, request, QNetworkAccessManager::PostOperation, body).error, QNetworkReply::NoError);
    QCOMPARE(server.requests(),
             QList<QByteArray>{"POST /member.php?mod=logging&action=login HTTP/1.1\r\nHost: 127.0.0.1:"
                               + QByteArray::number(server.port())
                               + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                 "Accept-Encoding: identity\r\nUser-Agent: Mozilla/5.0\r\nContent-Length: "
                               + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body});
}

void TestBoundedHttpReply::refused_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("put");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::newRow("another scheme") << QUrl("ftp://127.0.0.1/x") << false << QNetworkReply::ProtocolUnknownError;
    QTest::newRow("another operation") << QUrl("http://127.0.0.1/x") << true
                                       << QNetworkReply::ProtocolInvalidOperationError;
    // Port 1 is never dialled, because the header with a line break stops the request first.
    QTest::newRow("a line break in a header") << QUrl("http://127.0.0.1:1/x") << false
                                                 << QNetworkReply::ProtocolFailure;
}

// Never sent; the end still comes through the manager's finished().
void TestBoundedHttpReply::refused()
{
    QFETCH(QUrl, url);
    QFETCH(bool, put);
    QFETCH(QNetworkReply::NetworkError, error);
    BoundedNetworkAccessManager manager;
    QNetworkRequest request(url);
    // The CRLF in the value would start a second header line in the head, so the request is
    // refused with ProtocolFailure.
    if (error == QNetworkReply::ProtocolFailure)
        request.setRawHeader("X-Injected", "a\r\nHost: elsewhere");
    const Outcome outcome = fetch(manager, request,
                                  put ? QNetworkAccessManager::PutOperation : QNetworkAccessManager::GetOperation);
    QCOMPARE(outcome.error, error);
}

QTEST_GUILESS_MAIN(TestBoundedHttpReply)
#include "tst_boundedhttpreply.moc"
