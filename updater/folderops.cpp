/*
 * Carries out the updater's file work through open folder descriptors and the *at system calls, so
 * each name is looked up from a folder already held open rather than from a full path. Descriptor
 * closes what the open calls return. readBlocks and writeAll loop over short reads and writes and
 * over EINTR. folderEntries lists a folder through a duplicate descriptor, and removeTree,
 * listFiles and entriesStartingWith build on it. New files are created exclusively through
 * SafeFile::open and synced before success is reported.
 */
#include "folderops.h"

#include "safefile.h"

#include <quacrc32.h>

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderOps {

namespace {

// Folders made here are for their owner alone; the umask can narrow the mode further.
constexpr mode_t kPrivateFolderMode = 0700;
constexpr qint64 kBlockBytes = 1024 * 1024;

QByteArray native(const QString &name)
{
    return QFile::encodeName(name);
}

// Reads the file fd from where it stands to its end, a block at a time,
// handing each to take while take returns true.
template<typename Take>
bool readBlocks(int fd, Take take)
{
    QByteArray block(int(kBlockBytes), Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), size_t(block.size()));
        // An interrupted read is retried; any other error ends with false and errno left as read
        // set it.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!take(block.constData(), qint64(got)))
            return false;
    }
}

// The names in the folder fd, "." and ".." left out; fd stays open.
bool folderEntries(int fd, QStringList *names)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // used to leave fd open for the caller.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    // readdir returns null both at the end and on error; only errno, zeroed first, tells the two
    // apart, and it is restored after closedir.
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
        // AT_SYMLINK_NOFOLLOW describes a link itself, so a link to a folder is listed as a file
        // and never descended; entries that cannot be stat'ed are skipped.
        if (::fstatat(fd, native(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(status.st_mode)) {
            *files << prefix + name;
            continue;
        }
        const Descriptor sub(openFolder(fd, name));
        if (sub.fd() >= 0)
            collectFiles(sub.fd(), prefix + name + QLatin1Char('/'), files);
    }
}

} // namespace

bool writeAll(int fd, const char *data, qint64 size)
{
    // Each partial write moves the window forward: 10 bytes written of 25 leave 15 for the next
    // call.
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

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Each step is created by its path from dirFd, so "a/b" makes "a" and then "a/b". An existing step
// is accepted only when it is a real folder; a link or a file there fails with ENOTDIR before
// anything below it is made.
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

int openFolderBelow(int dirFd, const QString &path, QString *stoppedAt)
{
    // Starts from a duplicate, so the result is a new descriptor for the caller to close even for
    // an empty path, and dirFd itself stays open.
    int fd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    QString done;
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (fd < 0)
            break;
        done += (done.isEmpty() ? QString() : QStringLiteral("/")) + step;
        // "." and ".." are never opened: next stays -1 with EINVAL, so no step can climb above
        // dirFd.
        int code = EINVAL;
        int next = -1;
        if (step != QLatin1String(".") && step != QLatin1String("..")) {
            next = openFolder(fd, step);
            code = errno;
            struct stat status {};
            // A link to a folder fails as "not a folder"; say what it is.
            if (next < 0 && ::fstatat(fd, native(step).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(status.st_mode))
                code = ELOOP;
        }
        ::close(fd);
        // Once fd is -1 the loop breaks at the next step, so *stoppedAt names the failing step:
        // for "lib/x/y" with x missing it is "lib/x".
        fd = next;
        if (fd < 0) {
            if (stoppedAt)
                *stoppedAt = done;
            errno = code;
        }
    }
    return fd;
}

bool isFolder(int dirFd, const QString &name)
{
    struct stat status {};
    return ::fstatat(dirFd, native(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

bool renameNoReplace(int fromFd, const QString &from, int toFd, const QString &to)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    // RENAME_NOREPLACE lets the kernel refuse an existing target in the same call; EINVAL is taken
    // to mean that the file system does not support the flag.
    if (::renameat2(fromFd, source.constData(), toFd, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system that cannot refuse by itself gets a look first: the
    // updater's folders see one run at a time.
    if (exists(toFd, to)) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFd, source.constData(), toFd, target.constData()) == 0;
}

bool removeTree(int dirFd, const QString &name)
{
    const QByteArray path = native(name);
    // unlink removes files and links without following them. A folder makes it fail with EISDIR on
    // Linux, or EPERM as POSIX allows, and only then is the folder emptied. Something already gone
    // counts as removed.
    if (::unlinkat(dirFd, path.constData(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const Descriptor folder(openFolder(dirFd, name));
    if (folder.fd() < 0)
        return false;
    QStringList names;
    if (!folderEntries(folder.fd(), &names))
        return false;
    bool removed = true;
    // Every entry is tried even after a failure; removed stays false once any entry fails, and the
    // folder itself is then left in place.
    for (const QString &entry : qAsConst(names))
        removed = removeTree(folder.fd(), entry) && removed;
    return removed && (::unlinkat(dirFd, path.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

QStringList listFiles(int dirFd, const QString &name)
{
    QStringList files;
    const Descriptor folder(openFolder(dirFd, name));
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
    // Sorted as text, so "b10" comes before "b9"; a listing error just gives fewer names.
    found.sort();
    return found;
}

bool writeSynced(int dirFd, const QString &name, const QByteArray &data)
{
    // O_EXCL makes the call fail when name already exists, so nothing is ever replaced.
    const Descriptor file(SafeFile::open(dirFd, name, O_WRONLY | O_CREAT | O_EXCL, 0600));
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

bool readAll(int dirFd, const QString &name, qint64 maxBytes, QByteArray *data)
{
    const Descriptor file(SafeFile::open(dirFd, name, O_RDONLY));
    data->clear();
    return file.fd() >= 0 && readBlocks(file.fd(), [&](const char *block, qint64 size) {
        // The limit is checked before each append: with maxBytes 100, blocks of 60 and 50 fail at
        // the second with EFBIG, leaving 60 bytes in data.
        if (data->size() + size > maxBytes) {
            errno = EFBIG;
            return false;
        }
        data->append(block, int(size));
        return true;
    });
}

bool contentIs(int dirFd, const QString &name, quint64 size, quint32 crc)
{
    const Descriptor file(SafeFile::open(dirFd, name, O_RDONLY));
    struct stat status {};
    // The size from fstat is compared first, so a file of the wrong length is refused without
    // being read; read is checked too because the file may change afterwards.
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || quint64(status.st_size) != size)
        return false;
    QuaCrc32 sum;
    quint64 read = 0;
    const bool complete = readBlocks(file.fd(), [&](const char *block, qint64 got) {
        read += quint64(got);
        sum.update(QByteArray::fromRawData(block, int(got)));
        return true;
    });
    return complete && read == size && sum.value() == crc;
}

bool copyFile(const QString &from, int dirFd, const QString &name)
{
    const Descriptor source(SafeFile::open(AT_FDCWD, from, O_RDONLY));
    struct stat status {};
    if (source.fd() < 0 || ::fstat(source.fd(), &status) != 0)
        return false;
    const Descriptor copy(SafeFile::open(dirFd, name, O_WRONLY | O_CREAT | O_EXCL, 0600));
    // The source's permission bits (07777, setuid and sticky included) are set with fchmod after
    // the data, since fchmod is not narrowed by the umask the way the creation mode is.
    return copy.fd() >= 0
           && readBlocks(source.fd(),
                         [&](const char *block, qint64 size) { return writeAll(copy.fd(), block, size); })
           && ::fchmod(copy.fd(), status.st_mode & 07777) == 0 && ::fsync(copy.fd()) == 0;
}

} // namespace FolderOps
