#pragma once

#include <QSslConfiguration>
#include <QTcpServer>

class RequestLog;
class RouteTable;

// Accepts connections on loopback and hands each to an HttpConnection, at
// most kMaxConnections at once: one more is closed as soon as it is accepted.
class StandinServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 16;

    StandinServer(const RouteTable &routes, RequestLog &log, const QSslConfiguration &tls,
                  QObject *parent = nullptr);

    int openConnections() const { return m_open; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    const RouteTable &m_routes;
    RequestLog &m_log;
    QSslConfiguration m_tls;
    int m_open = 0;
};
