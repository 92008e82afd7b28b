#pragma once

#include "httprequestreader.h"

#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

class QSslSocket;
class RequestLog;
class RouteTable;
struct HttpResponse;

// One accepted connection. Its first byte decides the transport: 0x16 (a TLS
// handshake record) starts TLS with the server identity, anything else is
// plain HTTP. Requests are answered in order on the same connection until
// the client or a reply closes it. A connection with nothing to read or
// write for kIdleTimeoutMs is closed, except one whose request is left
// unanswered on purpose (it waits for the client to give up). The object
// deletes itself when the connection ends.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIdleTimeoutMs = 30 * 1000;

    HttpConnection(qintptr socketDescriptor, const RouteTable &routes, RequestLog &log,
                   const QSslConfiguration &tls, QObject *parent = nullptr);

    bool isOpen() const;

private:
    enum class Phase { Sniffing, Handshaking, Open, Hanging, Closing };

    void onReadyRead();
    void processInput();
    void send(const HttpResponse &response, bool keepAlive);
    void refuse(int status);
    void shutWriteSideWhenFlushed();
    void sendFiller();
    void close();

    QSslSocket *m_socket;
    const RouteTable &m_routes;
    RequestLog &m_log;
    QSslConfiguration m_tls;
    HttpRequestReader m_reader;
    QTimer m_idleTimer;
    Phase m_phase = Phase::Sniffing;
    bool m_shutWhenFlushed = false;
    bool m_endless = false; // an endless body is being sent
};
