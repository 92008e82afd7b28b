/*
 * Wraps POSIX calls on paths encoded by QFile::encodeName and turns errno into "<path>: <reason>"
 * through systemError. writeNewFile unlinks its file on any failure, and removeEntry treats a link
 * to a folder as a link.
 */
#include "fileops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

QString systemError(const QString &path, int errnoValue)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errnoValue)));
}

namespace {

bool failWith(const QString &path, QString *error)
{
    *error = systemError(path, errno);
    return false;
}

} // namespace

bool makePath(const QString &dir, QString *error)
{
    const QString clean = QDir::cleanPath(dir);
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0777) == 0)
        return true;
    int reason = errno;
    // Example: for a/b/c with a missing, mkdir(a/b/c) fails with ENOENT, makePath(a/b) first makes
    // a and a/b, then a/b/c is retried; a path with no parent part (slash <= 0) fails with ENOENT.
    if (reason == ENOENT) {
        // Its parent is missing: made first, so the first folder that cannot
        // be made is the one named.
        const int slash = clean.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0 || !makePath(clean.left(slash), error))
            return slash <= 0 ? failWith(clean, error) : false;
        if (::mkdir(native.constData(), 0777) == 0)
            return true;
        reason = errno;
    }
    struct stat info;
    // An existing entry counts only when stat, which follows links, finds a folder; otherwise
    // ENOTDIR is reported in place of EEXIST.
    if (reason == EEXIST && ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    *error = systemError(clean, reason == EEXIST ? ENOTDIR : reason);
    return false;
}

bool writeNewFile(const QString &path, const QByteArray &content, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL fails on an existing path and O_NOFOLLOW refuses a link there, so only a file created
    // by this call is written.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return failWith(path, error);
    const char *data = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that returns zero bytes is reported as ENOSPC.
        if (written <= 0) {
            const int reason = written < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(native.constData());
            *error = systemError(path, reason);
            return false;
        }
        data += written;
        left -= written;
    }
    // close may report a deferred write error, so its failure removes the file too.
    if (::close(fd) != 0) {
        const int reason = errno;
        ::unlink(native.constData());
        *error = systemError(path, reason);
        return false;
    }
    return true;
}

bool makeLink(const QString &target, const QString &path, QString *error)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
        return failWith(path, error);
    return true;
}

bool rename(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failWith(to, error);
    return true;
}

bool removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    // A failed remove still counts as success when nothing is at path; the isSymLink check catches
    // a dangling link, which exists() does not see.
    return QFile::remove(path) || !(info.exists() || info.isSymLink());
}

} // namespace FileOps
