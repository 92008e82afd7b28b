#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// A bind mount of source onto the folder target that only this process and
// the processes it starts afterwards see: the calling thread first enters a
// mount namespace of its own whose mounts are private, so nothing shows
// outside and the mount is gone with the process whatever happens. It is
// undone when the object goes. Bind anything the test does not own (the
// root, /usr) read-only: should the unmount ever fail, the removal of the
// test's folder would go on through the mount. Needs root; a test skips,
// saying why, where it cannot be made:
//
//     PrivateBind bind(home, dir + "/mount", PrivateBind::Writable);
//     if (!bind.isMounted())
//         QSKIP(qPrintable(bind.errorString()));
class PrivateBind
{
public:
    enum Access { Writable, ReadOnly };

    PrivateBind(const QString &source, const QString &target, Access access)
    {
        if (::geteuid() != 0) {
            m_error = QStringLiteral("a bind mount needs root");
            return;
        }
        // Private first: a mount made in a namespace whose mounts are still
        // shared with the system's would show everywhere.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_error = QStringLiteral("no mount namespace of the test's own: ") + systemReason();
            return;
        }
        const QByteArray to = QFile::encodeName(target);
        if (::mount(QFile::encodeName(source).constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0) {
            m_error = QStringLiteral("cannot bind %1 onto %2: %3").arg(source, target, systemReason());
            return;
        }
        m_target = to;
        if (access == ReadOnly
            && ::mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            m_error = QStringLiteral("cannot make the bind mount read-only: ") + systemReason();
            ::umount2(to.constData(), MNT_DETACH);
            m_target.clear();
        }
    }
    ~PrivateBind()
    {
        if (!m_target.isEmpty())
            ::umount2(m_target.constData(), MNT_DETACH);
    }
    PrivateBind(const PrivateBind &) = delete;
    PrivateBind &operator=(const PrivateBind &) = delete;

    bool isMounted() const { return !m_target.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    static QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

    QByteArray m_target;
    QString m_error;
};
