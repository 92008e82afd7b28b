#include "instancechannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
constexpr char kLockSuffix[] = ".lock";
} // namespace

QString InstanceChannel::channelPath(const QString &id, const QString &runtimeDir)
{
    QString dir = runtimeDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                       : runtimeDir;
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // 64 bits of the hash keep the socket path far below the system's limit.
    const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return dir + QStringLiteral("/korvan-") + QString::fromLatin1(hash);
}

InstanceChannel::InstanceChannel(const QString &id, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_path(channelPath(id))
    , m_lock(std::make_unique<QLockFile>(m_path + QLatin1String(kLockSuffix)))
{
    // Age never makes the lock stale; a lock whose process is gone is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        return;

    m_primary = true;
    QLocalServer::removeServer(m_path); // a socket left by a killed primary
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path))
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_path),
                 qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
}

InstanceChannel::~InstanceChannel()
{
    if (m_server)
        m_server->close();
    if (m_lock && m_primary)
        m_lock->unlock();
}

void InstanceChannel::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        auto finished = std::make_shared<bool>(false);
        // A quick client may have written and gone before this runs, so the
        // socket is drained and checked here as well as on its signals.
        auto drain = [this, socket, buffer, finished] {
            if (*finished)
                return;
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes) {
                *finished = true;
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (socket->state() != QLocalSocket::UnconnectedState)
                return;
            *finished = true;
            socket->deleteLater();
            if (!buffer->isEmpty())
                emit messageReceived(QString::fromUtf8(*buffer));
        };
        connect(socket, &QLocalSocket::readyRead, this, drain);
        connect(socket, &QLocalSocket::disconnected, this, drain);
        drain();
    }
}

bool InstanceChannel::sendMessage(const QString &message, int timeoutMs)
{
    if (m_primary)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message.toUtf8());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
