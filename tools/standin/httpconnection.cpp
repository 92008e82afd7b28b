#include "httpconnection.h"

#include "requestlog.h"
#include "routetable.h"

#include <QSslSocket>

#include <sys/socket.h>

namespace {

constexpr char kTlsHandshakeRecord = 0x16;
// A spoiled answer keeps this much waiting to go, so the connection is never
// idle while the client reads: a client that reads all it can gets no pause
// in which to look at what it holds.
constexpr qint64 kSpoiledQueueBytes = 1024 * 1024;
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
    m_dripTimer.setInterval(kDripIntervalMs);
    connect(&m_dripTimer, &QTimer::timeout, this, &HttpConnection::drip);
    connect(m_socket, &QSslSocket::bytesWritten, this, [this](qint64 bytes) {
        m_written += bytes;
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

HttpConnection::~HttpConnection()
{
    if (!m_spoiledTarget.isEmpty())
        m_log.writeSpoiled(m_spoiledTarget, m_written);
}

bool HttpConnection::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpConnection::close()
{
    m_idleTimer.stop();
    m_dripTimer.stop();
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
            send(response, request.keepAlive(), request.target);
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

void HttpConnection::startFiller(const QByteArray &unit)
{
    m_fillerBlock.clear();
    while (m_fillerBlock.size() < kFillerBlockBytes)
        m_fillerBlock += unit;
    // Only the client's hanging up ends it.
    m_endless = true;
    m_phase = Phase::Closing;
    sendFiller();
}

void HttpConnection::sendFiller()
{
    // Over TLS the plain bytes are encrypted as soon as they are written, so
    // what waits is counted on both sides; counting the plain side alone
    // made the filler grow without bound.
    const qint64 waiting = m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
    const qint64 queued = m_spoiledTarget.isEmpty() ? kFillerBlockBytes : kSpoiledQueueBytes;
    if (!m_endless || m_socket->state() != QAbstractSocket::ConnectedState || waiting >= queued)
        return;
    if (!m_spoiledTarget.isEmpty() && m_written + waiting >= kMaxSpoiledBytes) {
        m_endless = false;
        m_socket->disconnectFromHost();
        return;
    }
    m_socket->write(m_fillerBlock);
}

void HttpConnection::sendSpoiled(const HttpResponse &response, const QByteArray &target)
{
    m_spoiledTarget = target;
    m_written = 0;
    m_phase = Phase::Closing;
    const QByteArray statusLine = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                                  + HttpResponse::reasonPhrase(response.status) + "\r\n";
    switch (response.spoil) {
    case HttpResponse::Spoil::HugeChunk: {
        // The answer's own head (a package keeps its name and signature).
        HttpResponse head = response;
        head.body.clear();
        head.sendContentLength = false;
        head.addHeader("Transfer-Encoding", "chunked");
        m_socket->write(head.serialize(false) + "7fffffffffffffff\r\n");
        startFiller("f");
        return;
    }
    case HttpResponse::Spoil::HeaderLines:
        m_socket->write(statusLine);
        startFiller("X-Filler: f\r\n");
        return;
    case HttpResponse::Spoil::HeaderLine:
        m_socket->write(statusLine + "X-Filler: ");
        startFiller("f");
        return;
    case HttpResponse::Spoil::StatusLine:
        m_socket->write(statusLine.left(statusLine.indexOf(' ') + 5));
        startFiller("O");
        return;
    case HttpResponse::Spoil::Drip: {
        HttpResponse whole = response;
        whole.spoil = HttpResponse::Spoil::None;
        m_drip = whole.serialize(false);
        drip();
        m_dripTimer.start();
        return;
    }
    case HttpResponse::Spoil::None:
        return;
    }
}

void HttpConnection::drip()
{
    if (m_drip.isEmpty()) {
        m_dripTimer.stop();
        m_socket->disconnectFromHost();
        return;
    }
    m_socket->write(m_drip.left(1));
    m_drip.remove(0, 1);
}

void HttpConnection::send(const HttpResponse &response, bool keepAlive, const QByteArray &target)
{
    if (response.spoil != HttpResponse::Spoil::None) {
        sendSpoiled(response, target);
        return;
    }
    m_socket->write(response.serialize(keepAlive));
    if (response.endless) {
        startFiller("f");
        return;
    }
    if (!keepAlive || response.closesConnection()) {
        // Closes once everything written has gone out.
        m_phase = Phase::Closing;
        m_socket->disconnectFromHost();
    }
}
