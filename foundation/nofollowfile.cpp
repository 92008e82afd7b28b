/*
 * Reads, creates, replaces and renames files without following a link at the last step of a path.
 * On Unix the rule is kept at the system call: O_NOFOLLOW at open, O_EXCL at creation, unlink and
 * rename act on the entry itself, and sameness is judged by device and inode. Elsewhere QFileInfo
 * looks at the entry first, and the file is used afterwards. Both variants share readOpen for the
 * bounded read. replace and writeNew are built on removeEntry and createNew, so bytes go only into
 * a file the call itself created.
 */
#include "nofollowfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include "safefile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace NoFollowFile {

namespace {

// The rest of an open file when it holds at most maxBytes; never reads more
// than maxBytes and one. sizeHint (what the file system says it holds) only
// sizes the buffer: the file may have changed since.
Read readOpen(QFile &file, qint64 sizeHint, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    constexpr qint64 kBlockBytes = 64 * 1024;
    QByteArray read;
    // The reserve is capped at maxBytes plus one, so a file that claims 10 MB against a 1 MB limit
    // reserves only 1 MB and one byte.
    read.reserve(int(qBound<qint64>(0, sizeHint, maxBytes) + 1));
    char block[kBlockBytes];
    while (read.size() <= maxBytes) {
        // Each request is limited so the total never passes maxBytes + 1. With maxBytes 100, after
        // 100 bytes it asks for one more; if that byte comes, the size is 101 and the result is
        // TooLarge, so a file that grew is never read whole.
        const qint64 count = file.read(block, qMin(kBlockBytes, maxBytes + 1 - read.size()));
        if (count < 0) {
            if (error)
                *error = file.errorString();
            return Read::Failed;
        }
        if (count == 0)
            break;
        read.append(block, int(count));
    }
    if (read.size() > maxBytes)
        return Read::TooLarge;
    *bytes = read;
    return Read::Ok;
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

bool removeEntry(const QString &path)
{
    // ENOENT counts as success: nothing is there, which is what the caller wants.
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}

bool createNew(QFile *file, const QString &path, QIODevice::OpenMode mode)
{
    // ReadWrite includes the ReadOnly flag, so any mode with ReadOnly opens O_RDWR and a
    // write-only mode opens O_WRONLY.
    const int access = mode.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    const int fd = SafeFile::open(AT_FDCWD, path, access | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    // If QFile cannot take the descriptor, it is closed and the file this call just made is
    // unlinked, so no empty file stays behind.
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(native(path).constData());
        return false;
    }
    return true;
}

bool rename(const QString &from, const QString &to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool isSameFile(const QFile &file, const QString &path)
{
    struct stat open = {};
    struct stat entry = {};
    // lstat, not stat, so a link at path is compared as the link itself and never matches the open
    // file.
    return file.handle() >= 0 && ::fstat(file.handle(), &open) == 0
           && ::lstat(native(path).constData(), &entry) == 0 && open.st_dev == entry.st_dev
           && open.st_ino == entry.st_ino;
}

Read readRegular(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        // O_NOFOLLOW fails with ELOOP when the last step is a link; that case is reported as Link,
        // not as a failure.
        if (code == ELOOP)
            return Read::Link;
        if (error)
            *error = SafeFile::errorText(code);
        return Read::Failed;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return Read::Failed;
    }
    struct stat info = {};
    // The type and size are taken from the opened descriptor, so they describe what was opened
    // even if the name has since been swapped.
    if (::fstat(fd, &info) != 0) {
        if (error)
            *error = SafeFile::errorText(errno);
        return Read::Failed;
    }
    if (S_ISDIR(info.st_mode))
        return Read::Directory;
    if (!S_ISREG(info.st_mode))
        return Read::NotRegular;
    // A quick refusal from the reported size; readOpen still bounds the read in case the file
    // grows.
    if (info.st_size > maxBytes)
        return Read::TooLarge;
    return readOpen(file, info.st_size, maxBytes, bytes, error);
}

#else

// Without the means to refuse links at open, links are refused by looking
// first, and files are read and written as they are.

bool removeEntry(const QString &path)
{
    // Also true when nothing exists there. QFileInfo::exists follows links, so a dangling link
    // must be ruled out separately.
    return QFile::remove(path) || (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
}

bool createNew(QFile *file, const QString &path, QIODevice::OpenMode mode)
{
    file->setFileName(path);
    return file->open(mode | QIODevice::NewOnly);
}

bool rename(const QString &from, const QString &to)
{
    return removeEntry(to) && QFile::rename(from, to);
}

bool isSameFile(const QFile &file, const QString &path)
{
    return QFileInfo(file.fileName()) == QFileInfo(path) && !QFileInfo(path).isSymLink();
}

Read readRegular(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return Read::Link;
    if (info.isDir())
        return Read::Directory;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return Read::Failed;
    }
    // Pipes, sockets and devices are sequential here, and are refused before any reading.
    if (file.isSequential())
        return Read::NotRegular;
    return readOpen(file, file.size(), maxBytes, bytes, error);
}

#endif

bool replace(QFile *file, const QString &path, QIODevice::OpenMode mode)
{
    return removeEntry(path) && createNew(file, path, mode);
}

bool writeNew(const QString &path, const QByteArray &bytes)
{
    QFile file;
    if (!replace(&file, path, QIODevice::WriteOnly))
        return false;
    // After a short write or a failed flush, the file is closed and removed, so no partial file is
    // left.
    if (file.write(bytes) == bytes.size() && file.flush())
        return true;
    file.close();
    removeEntry(path);
    return false;
}

} // namespace NoFollowFile
