#include "httpconnection.h"

#include "requestlog.h"
#include "routetable.h"

#include <QSslSocket>

#include <sys/socket.h>

namespace {

constexpr char kTlsHandshakeRecord = 0x16;
// An endless body goes out in blocks of this size, a new one whenever less
// than one is waiting to be sent.
constexpr qint64 kFillerBlockBytes = 64 * 1024;

} // namespace

HttpConnection::HttpConnection(qintptr socketDescriptor, const RouteTable &routes, RequestLog &log,
                               const QSslConfiguration &tls, QObject *parent)
    : QObject(parent)
    , m_socket(new QSslSocket(this))
    , m_routes(routes)
    , m_log(log)
    , m_tls(tls)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(kIdleTimeoutMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpConnection::close);
    connect(m_socket, &QSslSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
        if (m_phase != Phase::Hanging)
            m_idleTimer.start();
        shutWriteSideWhenFlushed();
        sendFiller();
    });
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, [this] {
        shutWriteSideWhenFlushed();
        sendFiller();
    });
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        m_phase = Phase::Open;
        processInput();
    });
    connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
    // A failed handshake, a reset: nothing more can be answered.
    connect(m_socket, &QSslSocket::errorOccurred, this, &HttpConnection::close);
    if (!m_socket->setSocketDescriptor(socketDescriptor)) {
        deleteLater();
        return;
    }
    m_idleTimer.start();
}

bool HttpConnection::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpConnection::close()
{
    m_idleTimer.stop();
    m_phase = Phase::Closing;
    m_socket->abort();
    deleteLater();
}

void HttpConnection::onReadyRead()
{
    if (m_phase != Phase::Hanging && m_phase != Phase::Closing)
        m_idleTimer.start();
    switch (m_phase) {
    case Phase::Sniffing: {
        char first = 0;
        if (m_socket->peek(&first, 1) < 1)
            return;
        if (first == kTlsHandshakeRecord) {
            m_phase = Phase::Handshaking;
            m_socket->setSslConfiguration(m_tls);
            m_socket->startServerEncryption();
            return;
        }
        m_phase = Phase::Open;
        processInput();
        return;
    }
    case Phase::Handshaking:
        return; // the TLS layer consumes the bytes
    case Phase::Open:
        processInput();
        return;
    case Phase::Hanging:
    case Phase::Closing:
        m_socket->readAll(); // read, never answered
        return;
    }
}

void HttpConnection::processInput()
{
    m_reader.append(m_socket->readAll());
    while (m_phase == Phase::Open) {
        HttpRequest request;
        switch (m_reader.next(request)) {
        case HttpRequestReader::Result::Incomplete:
            return;
        case HttpRequestReader::Result::Refused:
            if (!request.method.isEmpty())
                m_log.write(request);
            refuse(m_reader.refusalStatus());
            return;
        case HttpRequestReader::Result::Ready: {
            m_log.write(request);
            const HttpResponse response = m_routes.dispatch(request);
            if (response.hang) {
                m_phase = Phase::Hanging;
                m_idleTimer.stop();
                return;
            }
            send(response, request.keepAlive());
            break;
        }
        }
    }
}

void HttpConnection::refuse(int status)
{
    // The client may still be sending what was refused. Closing now, with
    // its bytes unread, would reset the connection and could lose the
    // answer. So only the sending side is shut once the answer is out; what
    // still comes is read and dropped until the client hangs up (or the idle
    // time runs out).
    m_phase = Phase::Closing;
    m_socket->write(HttpResponse::error(status).serialize(false));
    m_socket->flush();
    m_shutWhenFlushed = true;
    shutWriteSideWhenFlushed();
}

void HttpConnection::shutWriteSideWhenFlushed()
{
    if (!m_shutWhenFlushed || m_socket->bytesToWrite() > 0 || m_socket->encryptedBytesToWrite() > 0)
        return;
    m_shutWhenFlushed = false;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

void HttpConnection::sendFiller()
{
    // Over TLS the plain bytes are encrypted as soon as they are written, so
    // what waits is counted on both sides; counting the plain side alone
    // made the filler grow without bound.
    if (!m_endless || m_socket->state() != QAbstractSocket::ConnectedState
        || m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() >= kFillerBlockBytes)
        return;
    m_socket->write(QByteArray(int(kFillerBlockBytes), 'f'));
}

void HttpConnection::send(const HttpResponse &response, bool keepAlive)
{
    m_socket->write(response.serialize(keepAlive));
    if (response.endless) {
        // Only the client's hanging up ends it.
        m_endless = true;
        m_phase = Phase::Closing;
        sendFiller();
        return;
    }
    if (!keepAlive || response.closesConnection()) {
        // Closes once everything written has gone out.
        m_phase = Phase::Closing;
        m_socket->disconnectFromHost();
    }
}
