#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback TCP relay in front of a server that can hold back what the
// server sends, so a test decides when a reply reaches the client. The bytes
// pass unchanged (TLS included: the client still verifies the server's
// certificate for 127.0.0.1). While held, the server's bytes wait in the
// relay; release() sends them on.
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
    // Bytes from the server waiting to be released.
    qint64 heldBytes() const
    {
        qint64 total = 0;
        for (const Pair &pair : m_pairs)
            total += pair.held.size();
        return total;
    }

    void hold() { m_holding = true; }
    void release()
    {
        m_holding = false;
        for (Pair &pair : m_pairs) {
            if (pair.client && !pair.held.isEmpty())
                pair.client->write(pair.held);
            pair.held.clear();
        }
    }

private:
    struct Pair
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        QByteArray held;
    };

    void relay(QTcpSocket *client)
    {
        ++m_connections;
        auto *server = new QTcpSocket(client);
        const int index = m_pairs.size();
        m_pairs.append(Pair{client, server, QByteArray()});
        connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
        connect(server, &QTcpSocket::readyRead, client, [this, index, client, server] {
            const QByteArray data = server->readAll();
            if (m_holding)
                m_pairs[index].held += data;
            else
                client->write(data);
        });
        connect(server, &QTcpSocket::connected, client, [client, server] { server->write(client->readAll()); });
        connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        connect(server, &QTcpSocket::disconnected, client, [this, index, client] {
            if (m_pairs[index].held.isEmpty())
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
