#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback TCP relay in front of a server that can hold back what passes
// it, so a test decides when an exchange goes on. The bytes pass unchanged
// (TLS included: the client still verifies the server's certificate for
// 127.0.0.1). While held, what either side sends waits in the relay (a new
// connection's handshake, a request, a reply); release() sends it on.
class HoldingProxy : public QObject
{
public:
    explicit HoldingProxy(quint16 serverPort)
        : m_serverPort(serverPort)
    {
        m_listener.listen(QHostAddress::LocalHost);
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_listener.nextPendingConnection())
                relay(client);
        });
    }

    ~HoldingProxy() override
    {
        // The relays' handlers use m_pairs: they go before it does.
        for (Pair &pair : m_pairs) {
            if (pair.server)
                pair.server->disconnect();
            if (pair.client) {
                pair.client->disconnect();
                delete pair.client;
            }
        }
    }

    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_listener.serverPort()); }
    int connections() const { return m_connections; }
    // Bytes from either side waiting to be released.
    qint64 heldBytes() const
    {
        qint64 total = 0;
        for (const Pair &pair : m_pairs)
            total += pair.toClient.size() + pair.toServer.size();
        return total;
    }

    void hold() { m_holding = true; }
    void release()
    {
        m_holding = false;
        for (int index = 0; index < m_pairs.size(); ++index) {
            pass(index, true, QByteArray());
            pass(index, false, QByteArray());
        }
    }

private:
    struct Pair
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        QByteArray toClient; // held
        QByteArray toServer; // held, or waiting for the connection to the server
        bool serverGone = false; // what waits for the client goes, then the client's connection
    };

    // Sends data, after whatever waits before it, on to the other side,
    // unless held.
    void pass(int index, bool toClient, const QByteArray &data)
    {
        Pair &pair = m_pairs[index];
        QByteArray &waiting = toClient ? pair.toClient : pair.toServer;
        waiting += data;
        QTcpSocket *to = toClient ? pair.client : pair.server;
        if (m_holding || !to || to->state() != QAbstractSocket::ConnectedState || waiting.isEmpty())
            return;
        to->write(waiting);
        waiting.clear();
        if (toClient && pair.serverGone)
            to->disconnectFromHost();
    }

    void relay(QTcpSocket *client)
    {
        ++m_connections;
        auto *server = new QTcpSocket(client);
        const int index = m_pairs.size();
        m_pairs.append(Pair{client, server, QByteArray(), QByteArray(), false});
        connect(client, &QTcpSocket::readyRead, server, [this, index, client] { pass(index, false, client->readAll()); });
        connect(server, &QTcpSocket::readyRead, client, [this, index, server] { pass(index, true, server->readAll()); });
        connect(server, &QTcpSocket::connected, client, [this, index] { pass(index, false, QByteArray()); });
        connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        connect(server, &QTcpSocket::disconnected, client, [this, index, client] {
            m_pairs[index].serverGone = true;
            if (m_pairs[index].toClient.isEmpty())
                client->disconnectFromHost();
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
    }

    quint16 m_serverPort;
    QTcpServer m_listener;
    QList<Pair> m_pairs;
    bool m_holding = false;
    int m_connections = 0;
};
