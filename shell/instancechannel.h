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
// path never makes an over-long socket name. A lock or socket left behind by a
// killed primary is taken over by the next start.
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

    // The socket path for an id (the lock adds ".lock"), in runtimeDir or,
    // when that is empty, in the user's runtime directory.
    static QString channelPath(const QString &id, const QString &runtimeDir = QString());

    // A message larger than this is dropped unread.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

signals:
    void messageReceived(const QString &message);

private:
    void acceptConnections();

    QString m_id;
    QString m_path;
    bool m_primary = false;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
