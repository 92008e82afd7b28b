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
// deletes itself when the connection ends. A spoiled answer (see
// HttpResponse::Spoil) ends the connection; what of it the client took (the
// bytes written, at most kMaxSpoiledBytes) goes to the log when it ends.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIdleTimeoutMs = 30 * 1000;
    // A client that takes this much of an answer without end takes all: the
    // connection is closed there.
    static constexpr qint64 kMaxSpoiledBytes = qint64(256) * 1024 * 1024;
    static constexpr int kDripIntervalMs = 1000;

    HttpConnection(qintptr socketDescriptor, const RouteTable &routes, RequestLog &log,
                   const QSslConfiguration &tls, QObject *parent = nullptr);

    ~HttpConnection() override;

    bool isOpen() const;

private:
    enum class Phase { Sniffing, Handshaking, Open, Hanging, Closing };

    void onReadyRead();
    void processInput();
    void send(const HttpResponse &response, bool keepAlive, const QByteArray &target);
    void sendSpoiled(const HttpResponse &response, const QByteArray &target);
    void drip();
    void refuse(int status);
    void shutWriteSideWhenFlushed();
    void startFiller(const QByteArray &unit);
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
    QByteArray m_fillerBlock;
    QTimer m_dripTimer;
    QByteArray m_drip;      // what is left to drip
    QByteArray m_spoiledTarget; // a spoiled answer's request; empty: none
    qint64 m_written = 0;   // of the spoiled answer
};
