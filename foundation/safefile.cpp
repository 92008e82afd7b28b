/*
 * Opens with openat plus no-follow, non-blocking and close-on-exec, then checks the opened
 * descriptor itself with fstat. The check therefore applies to exactly the file opened, not to a
 * name looked up again. Every failure returns -1 through one lambda that fills the optional
 * reason.
 */
#include "safefile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

int open(int dirFd, const QString &name, int flags, mode_t mode, QString *why)
{
    const auto refuse = [&](const QString &reason) {
        if (why)
            *why = reason;
        return -1;
    };
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::openat(dirFd, native.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        const int code = errno;
        struct stat status {};
        // O_NOFOLLOW gives ELOOP for a link; the fstatat check also reports a link when the open
        // failed with some other code.
        if (code == ELOOP
            || (::fstatat(dirFd, native.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)))
            return refuse(QStringLiteral("%1 is a symbolic link").arg(name));
        // Opening a FIFO for writing without a reader fails at once.
        if (code == ENXIO)
            return refuse(QStringLiteral("%1 is not a regular file").arg(name));
        return refuse(QStringLiteral("cannot open %1: %2").arg(name, errorText(code)));
    }
    struct stat status {};
    QString reason;
    if (::fstat(fd, &status) != 0)
        reason = QStringLiteral("cannot examine %1: %2").arg(name, errorText(errno));
    else if (!S_ISREG(status.st_mode))
        reason = QStringLiteral("%1 is not a regular file").arg(name);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        reason = QStringLiteral("cannot use %1: %2").arg(name, errorText(errno));
    if (!reason.isEmpty()) {
        ::close(fd);
        return refuse(reason);
    }
    return fd;
}

QString errorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace SafeFile
