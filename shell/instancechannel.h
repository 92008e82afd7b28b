#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running program per instance id. The first process to take the lock
// becomes the primary and listens on a local socket; later processes find the
// lock held and send their message there. Lock and socket live in the per-user
// runtime directory (never in the installation), named by a hash of the id, so
// a second start touches no file of the installation and a long installation
// path never makes an over-long socket name. Where the runtime directory's
// own path is too long for a socket's address (107 bytes on Linux), the
// socket goes into a private folder of the user's (PrivateFolder) under the
// temporary folder, named by a hash of the lock's path. A lock or socket left
// behind by a killed primary is taken over by the next start.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(const QString &id, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // True when another process holds the id; this one is then a client.
    bool isRunning() const { return !m_primary; }
    QString id() const { return m_id; }

    // Client side: delivers message to the primary, waiting at most timeoutMs.
    bool sendMessage(const QString &message, int timeoutMs);

    // The channel's path for an id in runtimeDir or, when that is empty, in
    // the user's runtime directory: the lock is this path with ".lock", and
    // the socket is this path where it fits (socketPath).
    static QString channelPath(const QString &id, const QString &runtimeDir = QString());
    // Where the socket of the channel channelPath lies: channelPath itself,
    // or, when that is too long for a socket's address, a short path in
    // the user's private folder under the temporary folder; empty when that
    // folder cannot be had (another user's folder is in its place). Makes
    // the private folder when it is needed.
    static QString socketPath(const QString &channelPath, QString *error = nullptr);

    // The longest socket path, in bytes of the file system's encoding.
    static int maxSocketPathBytes();

    // A message larger than this is dropped unread.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

signals:
    void messageReceived(const QString &message);

private:
    void acceptConnections();

    QString m_id;
    QString m_path;       // the lock's without ".lock"
    QString m_socketPath; // empty when no socket can be had
    bool m_primary = false;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
