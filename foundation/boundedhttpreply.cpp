#include "boundedhttpreply.h"

#include "boundedreply.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace {

// What the parser is given at a time; it stays in the reply until taken.
constexpr int kReadBlockBytes = 16 * 1024;
constexpr int kFirstErrorStatus = 400;
// Qt's own default, which some servers expect to see.
constexpr char kDefaultUserAgent[] = "Mozilla/5.0";

// Set by us, whatever the request says.
bool isOwnHeader(const QByteArray &name)
{
    for (const char *own : {"Host", "Content-Length", "Connection"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool holdsLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

// "Host" as Qt writes it: an IPv6 address in brackets, a name in its ASCII
// form, the port whenever the address names one.
QByteArray hostField(const QUrl &url)
{
    const QString host = url.host();
    const QHostAddress address(host);
    QByteArray field = !address.isNull() && address.protocol() == QAbstractSocket::IPv6Protocol
                           ? '[' + host.toLatin1() + ']'
                           : QUrl::toAce(host);
    if (url.port() != -1)
        field += ':' + QByteArray::number(url.port());
    return field;
}

// The error Qt's HTTP code gives a reply of this status.
QNetworkReply::NetworkError errorForStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

QNetworkReply::NetworkError errorForSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

BoundedHttpReply::BoundedHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                                   const QByteArray &body, QObject *parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    const bool tls = scheme == QLatin1String("https");
    if (!tls && scheme != QLatin1String("http")) {
        failLater(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(url.scheme()));
        return;
    }
    const char *method = operation == QNetworkAccessManager::GetOperation    ? "GET"
                         : operation == QNetworkAccessManager::PostOperation ? "POST"
                                                                             : nullptr;
    if (!method) {
        failLater(ProtocolInvalidOperationError, QStringLiteral("Only GET and POST are sent"));
        return;
    }
    if (url.host().isEmpty()) {
        failLater(HostNotFoundError, QStringLiteral("No host in %1").arg(url.toString()));
        return;
    }

    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray head = method + QByteArray(" ") + target + " HTTP/1.1\r\nHost: " + hostField(url) + "\r\n";
    bool userAgent = false;
    const QList<QByteArray> names = request.rawHeaderList();
    for (const QByteArray &name : names) {
        const QByteArray value = request.rawHeader(name);
        if (holdsLineBreak(name) || holdsLineBreak(value)) {
            failLater(ProtocolFailure, QStringLiteral("A request header holds a line break"));
            return;
        }
        if (isOwnHeader(name))
            continue;
        userAgent = userAgent || name.compare("User-Agent", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    if (!userAgent)
        head += "User-Agent: " + QByteArray(kDefaultUserAgent) + "\r\n";
    if (operation == QNetworkAccessManager::PostOperation || !body.isEmpty())
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_requestBytes = head + body;
    connectSocket(tls);
}

BoundedHttpReply::~BoundedHttpReply()
{
    dropSocket();
}

void BoundedHttpReply::connectSocket(bool tls)
{
    const QUrl url = request().url();
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    // Loading the TLS library costs tens of milliseconds, which plain HTTP
    // does not need to pay.
    QSslSocket *secure = tls ? new QSslSocket(this) : nullptr;
    m_socket = secure ? secure : new QTcpSocket(this);
    m_socket->setReadBufferSize(kSocketBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &BoundedHttpReply::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &BoundedHttpReply::connectionEnded);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &BoundedHttpReply::socketFailed);
    if (secure) {
        connect(secure, &QSslSocket::encrypted, this, [this] {
            // A slot may refuse the peer here, before anything is sent.
            QPointer<BoundedHttpReply> self(this);
            emit encrypted();
            if (self && !m_done)
                writeRequest();
        });
        secure->connectToHostEncrypted(url.host(), port);
    } else {
        connect(m_socket, &QTcpSocket::connected, this, &BoundedHttpReply::writeRequest);
        m_socket->connectToHost(url.host(), port);
    }
}

void BoundedHttpReply::writeRequest()
{
    m_socket->write(m_requestBytes);
    m_requestBytes.clear();
}

qint64 BoundedHttpReply::bodyRoom() const
{
    const qint64 limit = readBufferSize();
    return limit > 0 ? limit - buffered() : std::numeric_limits<qint64>::max();
}

// Hands what the socket holds to the parser while the body has room, and
// reports what came of it. Every signal may end the reply (or delete it).
void BoundedHttpReply::pump()
{
    m_resumeQueued = false;
    QPointer<BoundedHttpReply> self(this);
    while (!m_done) {
        if (m_pendingTaken >= m_pending.size()) {
            if (!m_socket || m_socket->bytesAvailable() <= 0)
                break;
            m_pending = m_socket->read(kReadBlockBytes);
            m_pendingTaken = 0;
            if (m_pending.isEmpty())
                break;
        }
        if (m_bodyRead > 0 && m_bodyRead >= m_body.size() / 2) {
            m_body.remove(0, m_bodyRead);
            m_bodyRead = 0;
        }
        const bool hadHead = m_parser.headComplete();
        const qint64 before = m_parser.bodyBytes();
        const qsizetype taken = m_parser.feed(m_pending.constData() + m_pendingTaken,
                                              m_pending.size() - m_pendingTaken, &m_body, bodyRoom());
        m_pendingTaken += int(taken);
        if (m_parser.stage() == HttpReplyParser::Stage::Failed) {
            if (m_parser.failure() == HttpReplyParser::Failure::HeadTooLarge) {
                qDebug().noquote() << "reply from" << url().host() << "cut off:" << m_parser.errorString();
                BoundedReply::refuse(this);
            } else {
                fail(ProtocolFailure, m_parser.errorString());
            }
            return;
        }
        if (!hadHead && m_parser.headComplete()) {
            takeHead();
            emit metaDataChanged();
            if (!self || m_done)
                return;
        }
        if (m_parser.bodyBytes() > before) {
            emit readyRead();
            if (!self || m_done)
                return;
            emit downloadProgress(m_parser.bodyBytes(), m_parser.contentLength());
            if (!self || m_done)
                return;
        }
        if (m_parser.stage() == HttpReplyParser::Stage::Complete) {
            succeed();
            return;
        }
        if (taken == 0)
            break; // the body has no room: the rest waits in the socket
    }
    if (m_done || !m_connectionEnded || m_pendingTaken < m_pending.size()
        || (m_socket && m_socket->bytesAvailable() > 0))
        return;
    m_parser.endOfInput();
    if (m_parser.stage() == HttpReplyParser::Stage::Complete)
        succeed();
    else
        fail(RemoteHostClosedError, m_parser.errorString());
}

// Room was made: reading goes on from the event loop, never from inside a
// read of the caller's.
void BoundedHttpReply::resumeLater()
{
    if (m_done || m_resumeQueued)
        return;
    m_resumeQueued = true;
    QMetaObject::invokeMethod(this, &BoundedHttpReply::pump, Qt::QueuedConnection);
}

void BoundedHttpReply::takeHead()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_parser.statusCode());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_parser.reasonPhrase());
    setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, qobject_cast<QSslSocket *>(m_socket) != nullptr);
    // A name given twice is one header, its values joined as Qt joins them.
    QList<QByteArray> names;
    QList<QByteArray> values;
    for (const auto &field : m_parser.headerFields()) {
        int i = 0;
        while (i < names.size() && names.at(i).compare(field.first, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == names.size()) {
            names << field.first;
            values << field.second;
        } else {
            values[i] += (field.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ") + field.second;
        }
    }
    for (int i = 0; i < names.size(); ++i)
        setRawHeader(names.at(i), values.at(i));
}

void BoundedHttpReply::connectionEnded()
{
    m_connectionEnded = true;
    pump();
}

void BoundedHttpReply::socketFailed()
{
    if (m_done || !m_socket)
        return;
    // The end of the connection is the end of a body that has no length:
    // what is left is read before the reply ends.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        connectionEnded();
        return;
    }
    fail(errorForSocket(m_socket->error()), m_socket->errorString());
}

void BoundedHttpReply::succeed()
{
    const int status = m_parser.statusCode();
    if (status < kFirstErrorStatus) {
        end(NoError, QString(), m_parser.bodyBytes());
        return;
    }
    end(errorForStatus(status),
        QStringLiteral("Error transferring %1 - server replied: %2")
            .arg(url().toString(), QString::fromLatin1(m_parser.reasonPhrase())),
        m_parser.bodyBytes());
}

void BoundedHttpReply::fail(NetworkError code, const QString &text)
{
    if (!m_done)
        end(code, text, m_parser.contentLength());
}

// Reports the end as Qt's own replies do: the error first, then the last
// progress, the end of the read channel and finished(). Any slot may delete
// the reply.
void BoundedHttpReply::end(NetworkError code, const QString &text, qint64 total)
{
    m_done = true;
    dropSocket();
    QPointer<BoundedHttpReply> self(this);
    if (code != NoError) {
        setError(code, text);
        emit errorOccurred(code);
        if (!self)
            return;
    }
    setFinished(true);
    emit downloadProgress(m_parser.bodyBytes(), total);
    if (!self)
        return;
    emit readChannelFinished();
    if (!self)
        return;
    emit finished();
}

// For a request that cannot be sent: the manager connects to the reply only
// after it was made, so the end comes from the event loop.
void BoundedHttpReply::failLater(NetworkError code, const QString &text)
{
    QTimer::singleShot(0, this, [this, code, text] { fail(code, text); });
}

void BoundedHttpReply::dropSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    m_pending.clear();
    m_pendingTaken = 0;
}

void BoundedHttpReply::abort()
{
    if (m_done)
        return;
    // Unread data goes, as in Qt.
    QNetworkReply::close();
    m_body.clear();
    m_bodyRead = 0;
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void BoundedHttpReply::close()
{
    abort();
}

qint64 BoundedHttpReply::bytesAvailable() const
{
    return buffered() + QNetworkReply::bytesAvailable();
}

void BoundedHttpReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    resumeLater();
}

qint64 BoundedHttpReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin(maxSize, buffered());
    if (n <= 0)
        return m_done ? -1 : 0;
    memcpy(data, m_body.constData() + m_bodyRead, size_t(n));
    m_bodyRead += int(n);
    if (m_bodyRead == m_body.size()) {
        m_body.clear();
        m_bodyRead = 0;
    }
    resumeLater();
    return n;
}

void BoundedHttpReply::sslConfigurationImplementation(QSslConfiguration &configuration) const
{
    if (auto *secure = qobject_cast<QSslSocket *>(m_socket))
        configuration = secure->sslConfiguration();
}
