/*
 * Lets one process per id be the primary. The constructor tries the lock file beside the channel
 * path without waiting, and only the process that gets it listens on a local socket. The others
 * use sendMessage to connect, write one UTF-8 message and disconnect. channelPath names the
 * channel by a hash of the id in the runtime directory. socketPath moves the socket into a
 * per-user private folder when that path is too long for a Unix socket address. Each accepted
 * connection is read until its client disconnects and gives at most one messageReceived signal.
 */
#include "instancechannel.h"

#include "privatefolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <limits>

#ifdef Q_OS_UNIX
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {
constexpr char kLockSuffix[] = ".lock";
constexpr char kPrefix[] = "korvan-";
// Where the private folder goes when the temporary folder's path is long too.
constexpr char kShortBase[] = "/tmp";

// 64 bits of the hash keep names short.
QString shortHash(const QString &text)
{
    // SHA-256 gives 64 hex digits; left(16) keeps 16 digits, so a channel name is "korvan-" plus
    // 16 characters.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

bool fitsSocketAddress(const QString &path)
{
    // The limit is in bytes of the encoded file name, not in characters.
    return QFile::encodeName(path).size() <= InstanceChannel::maxSocketPathBytes();
}
} // namespace

QString InstanceChannel::channelPath(const QString &id, const QString &runtimeDir)
{
    // Fallbacks in order: the given directory, the user's runtime location, then the temporary
    // folder when the runtime location is empty.
    QString dir = runtimeDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                       : runtimeDir;
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + QLatin1String(kPrefix) + shortHash(id);
}

int InstanceChannel::maxSocketPathBytes()
{
#ifdef Q_OS_UNIX
    // One byte of sun_path is kept for the terminating NUL, so a 108-byte sun_path allows 107
    // bytes.
    return int(sizeof(sockaddr_un::sun_path)) - 1;
#else
    return std::numeric_limits<int>::max(); // named pipes, not files
#endif
}

QString InstanceChannel::socketPath(const QString &channelPath, QString *error)
{
    if (fitsSocketAddress(channelPath))
        return channelPath;
#ifdef Q_OS_UNIX
    // One folder per user, one socket per lock: channels of different
    // runtime directories never meet.
    const QString folderName = QLatin1String(kPrefix) + QString::number(::geteuid());
    // The name is "/" plus 16 hex digits, 17 characters whatever the channel path's length.
    const QString name = QLatin1Char('/') + shortHash(channelPath);
    QString folder = QDir::tempPath() + QLatin1Char('/') + folderName;
    // If even the temporary folder plus the 17-character name is too long, the short base is used,
    // and its length is not checked again.
    if (!fitsSocketAddress(folder + name))
        folder = QLatin1String(kShortBase) + QLatin1Char('/') + folderName;
    QString why;
    // When the folder cannot be made private, the reason goes to the caller and the empty return
    // means no socket.
    if (!PrivateFolder::makeInSharedPlace(folder, &why)) {
        if (error)
            *error = QStringLiteral("%1 is no private folder: %2").arg(folder, why);
        return QString();
    }
    return folder + name;
#else
    return channelPath;
#endif
}

// m_lock is built from m_path in the initializer list; this depends on m_path being declared
// before m_lock in the class.
InstanceChannel::InstanceChannel(const QString &id, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_path(channelPath(id))
    , m_lock(std::make_unique<QLockFile>(m_path + QLatin1String(kLockSuffix)))
{
    // Age never makes the lock stale; a lock whose process is gone is.
    m_lock->setStaleLockTime(0);
    // tryLock(0) returns at once. With the stale time at 0, a lock held by a process that is gone
    // is taken over here.
    m_primary = m_lock->tryLock(0);
    QString error;
    // Computed for clients too, because sendMessage connects to it. When it is empty, a primary
    // starts no server and a client's sendMessage returns false.
    m_socketPath = socketPath(m_path, &error);
    if (m_socketPath.isEmpty()) {
        qWarning("single instance: no socket for %s: %s", qPrintable(m_path), qPrintable(error));
        return;
    }
    if (!m_primary)
        return;

    // Done only by the lock holder, so a live primary's socket is never removed.
    QLocalServer::removeServer(m_socketPath); // a socket left by a killed primary
    m_server = new QLocalServer(this);
    // UserAccessOption restricts the socket to the user's own access.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen is only logged; the process stays primary.
    if (!m_server->listen(m_socketPath))
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_socketPath),
                 qPrintable(m_server->errorString()));
    // Connected after listen, and whatever listen returned.
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
}

InstanceChannel::~InstanceChannel()
{
    // Only the primary unlocks, since a client never held the lock.
    if (m_server)
        m_server->close();
    if (m_lock && m_primary)
        m_lock->unlock();
}

void InstanceChannel::acceptConnections()
{
    // Handles every connection that is waiting, not just one per signal.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Each connection has its own buffer and finished flag, shared by the drain copies held by
        // both signal connections.
        auto buffer = std::make_shared<QByteArray>();
        auto finished = std::make_shared<bool>(false);
        // A quick client may have written and gone before this runs, so the
        // socket is drained and checked here as well as on its signals.
        auto drain = [this, socket, buffer, finished] {
            // Once finished, later readyRead or disconnected signals from the socket due for
            // deletion do nothing.
            if (*finished)
                return;
            buffer->append(socket->readAll());
            // An oversized message is aborted and dropped without any signal, even if its client
            // has already finished writing.
            if (buffer->size() > kMaxMessageBytes) {
                *finished = true;
                socket->abort();
                socket->deleteLater();
                return;
            }
            // While still connected, drain waits for more data or for the disconnect.
            if (socket->state() != QLocalSocket::UnconnectedState)
                return;
            *finished = true;
            socket->deleteLater();
            // A client that connects and leaves without writing gives no message.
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
    // Neither a primary nor a process without a socket path sends anything.
    if (m_primary || m_socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    // Connecting, writing and disconnecting each wait up to timeoutMs, so one call can take up to
    // three times timeoutMs.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message.toUtf8());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The result of the final wait is not checked: once the bytes are written, the call returns
    // true.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}
