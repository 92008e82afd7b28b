/*
 * Caps the number of live HttpConnection objects at kMaxConnections, counting each from its
 * creation until its destruction.
 */
#include "standinserver.h"

#include "httpconnection.h"

#include <QTcpSocket>

StandinServer::StandinServer(const RouteTable &routes, RequestLog &log, const QSslConfiguration &tls,
                             QObject *parent)
    : QTcpServer(parent)
    , m_routes(routes)
    , m_log(log)
    , m_tls(tls)
{
}

void StandinServer::incomingConnection(qintptr socketDescriptor)
{
    if (m_open >= kMaxConnections) {
        // Over the limit, the descriptor is wrapped in a socket only to abort it, so the
        // connection is closed at once.
        QTcpSocket refused;
        if (refused.setSocketDescriptor(socketDescriptor))
            refused.abort();
        return;
    }
    ++m_open;
    auto *connection = new HttpConnection(socketDescriptor, m_routes, m_log, m_tls, this);
    connect(connection, &QObject::destroyed, this, [this] { --m_open; });
}
