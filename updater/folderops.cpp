#include "folderops.h"

#include "safefile.h"

#include <quacrc32.h>

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderOps {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr qint64 kBlockBytes = 1024 * 1024;

QByteArray native(const QString &name)
{
    return QFile::encodeName(name);
}

// Closes a descriptor when it goes out of scope.
class Closer
{
public:
    explicit Closer(int fd) : m_fd(fd) {}
    ~Closer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Closer(const Closer &) = delete;
    Closer &operator=(const Closer &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The names in the folder fd, "." and ".." left out; fd stays open.
bool folderEntries(int fd, QStringList *names)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            *names << QFile::decodeName(name);
    }
    const int code = errno;
    ::closedir(dir);
    errno = code;
    return code == 0;
}

void collectFiles(int fd, const QString &prefix, QStringList *files)
{
    QStringList names;
    folderEntries(fd, &names);
    for (const QString &name : qAsConst(names)) {
        struct stat status {};
        if (::fstatat(fd, native(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(status.st_mode)) {
            *files << prefix + name;
            continue;
        }
        const Closer sub(openFolder(fd, name));
        if (sub.fd() >= 0)
            collectFiles(sub.fd(), prefix + name + QLatin1Char('/'), files);
    }
}

} // namespace

bool makeFolders(int dirFd, const QString &path)
{
    QString done;
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        done += (done.isEmpty() ? QString() : QStringLiteral("/")) + step;
        const QByteArray name = native(done);
        if (::mkdirat(dirFd, name.constData(), kPrivateFolderMode) == 0)
            continue;
        if (errno != EEXIST)
            return false;
        struct stat status {};
        if (::fstatat(dirFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (!S_ISDIR(status.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

bool exists(int dirFd, const QString &name)
{
    struct stat status {};
    return ::fstatat(dirFd, native(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

int openFolder(int dirFd, const QString &name)
{
    return ::openat(dirFd, native(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool removeTree(int dirFd, const QString &name)
{
    const QByteArray path = native(name);
    if (::unlinkat(dirFd, path.constData(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const Closer folder(openFolder(dirFd, name));
    if (folder.fd() < 0)
        return false;
    QStringList names;
    if (!folderEntries(folder.fd(), &names))
        return false;
    bool removed = true;
    for (const QString &entry : qAsConst(names))
        removed = removeTree(folder.fd(), entry) && removed;
    return removed && (::unlinkat(dirFd, path.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

QStringList listFiles(int dirFd, const QString &name)
{
    QStringList files;
    const Closer folder(openFolder(dirFd, name));
    if (folder.fd() >= 0)
        collectFiles(folder.fd(), QString(), &files);
    return files;
}

QStringList entriesStartingWith(int dirFd, const QString &prefix)
{
    QStringList names;
    folderEntries(dirFd, &names);
    QStringList found;
    for (const QString &name : qAsConst(names)) {
        if (name.startsWith(prefix))
            found << name;
    }
    found.sort();
    return found;
}

bool writeSynced(int dirFd, const QString &name, const QByteArray &data)
{
    const Closer file(SafeFile::open(dirFd, name, O_WRONLY | O_CREAT | O_EXCL, 0600));
    return file.fd() >= 0 && writeAll(file.fd(), data.constData(), data.size()) && ::fsync(file.fd()) == 0;
}

bool syncFolder(int dirFd)
{
    return ::fsync(dirFd) == 0;
}

bool syncFileSystem(int dirFd)
{
    return ::syncfs(dirFd) == 0;
}

bool syncFolder(const QString &path)
{
    const Closer folder(openFolder(AT_FDCWD, path));
    return folder.fd() >= 0 && ::fsync(folder.fd()) == 0;
}

bool readAll(int dirFd, const QString &name, qint64 maxBytes, QByteArray *data)
{
    const Closer file(SafeFile::open(dirFd, name, O_RDONLY));
    if (file.fd() < 0)
        return false;
    data->clear();
    QByteArray block(int(kBlockBytes), Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(file.fd(), block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (data->size() + got > maxBytes) {
            errno = EFBIG;
            return false;
        }
        data->append(block.constData(), int(got));
    }
}

bool contentIs(int dirFd, const QString &name, quint64 size, quint32 crc)
{
    const Closer file(SafeFile::open(dirFd, name, O_RDONLY));
    struct stat status {};
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || quint64(status.st_size) != size)
        return false;
    QuaCrc32 sum;
    QByteArray block(int(kBlockBytes), Qt::Uninitialized);
    quint64 read = 0;
    for (;;) {
        const ssize_t got = ::read(file.fd(), block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        read += quint64(got);
        sum.update(QByteArray::fromRawData(block.constData(), int(got)));
    }
    return read == size && sum.value() == crc;
}

bool copyFile(const QString &from, int dirFd, const QString &name)
{
    const Closer source(SafeFile::open(AT_FDCWD, from, O_RDONLY));
    struct stat status {};
    if (source.fd() < 0 || ::fstat(source.fd(), &status) != 0)
        return false;
    const Closer copy(SafeFile::open(dirFd, name, O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (copy.fd() < 0)
        return false;
    QByteArray block(int(kBlockBytes), Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(source.fd(), block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!writeAll(copy.fd(), block.constData(), got))
            return false;
    }
    return ::fchmod(copy.fd(), status.st_mode & 07777) == 0 && ::fsync(copy.fd()) == 0;
}

} // namespace FolderOps
