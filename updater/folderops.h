#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The updater's file operations relative to a folder it holds open (its
// staging folder, temp/), never following a symbolic link at the step they
// act on. Names may have several steps ("new/lib/a.so"); the steps on the
// way are the updater's own folders. AT_FDCWD with an absolute name reaches
// the installation. False means failed, with errno as the system left it.
namespace FolderOps {

// An open descriptor, closed when the object goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Makes every missing folder of path (mode 0700), each step checked to be a
// folder, not a link.
bool makeFolders(int dirFd, const QString &path);

// True when something (a link included) stands at name.
bool exists(int dirFd, const QString &name);

// Opens the folder name without following a link; -1 on failure.
int openFolder(int dirFd, const QString &name);

// Opens the folder path below the folder dirFd ("lib/plugins"; empty: dirFd
// itself, as a new descriptor) one step at a time, following no symbolic
// link at any step. -1 when a step is a link (errno ELOOP), missing
// (ENOENT), no folder (ENOTDIR), "." or ".." (EINVAL) or cannot be opened,
// with the steps up to the one that failed in *stoppedAt (when given).
int openFolderBelow(int dirFd, const QString &path, QString *stoppedAt = nullptr);

// True when a folder (not a link to one) stands at name.
bool isFolder(int dirFd, const QString &name);

// Renames from (below fromFd) to to (below toFd) when nothing stands at to;
// false, with EEXIST, when something does.
bool renameNoReplace(int fromFd, const QString &from, int toFd, const QString &to);

// Removes name and, when it is a folder, everything in it; links are removed,
// never followed.
bool removeTree(int dirFd, const QString &name);

// The paths below the folder name of everything in it that is not a folder,
// relative to it, links not followed.
QStringList listFiles(int dirFd, const QString &name);

// The names in the folder dirFd that start with prefix.
QStringList entriesStartingWith(int dirFd, const QString &prefix);

// Writes size bytes of data to fd, however many calls that takes.
bool writeAll(int fd, const char *data, qint64 size);

// Writes data as a new file name (replacing nothing) and syncs it.
bool writeSynced(int dirFd, const QString &name, const QByteArray &data);

// Makes the folder's own entries durable (fsync).
bool syncFolder(int dirFd);
// Makes everything written on the file system of dirFd durable (syncfs): one
// call for the thousands of files an install stages.
bool syncFileSystem(int dirFd);

// Reads the whole regular file name (never a link) of at most maxBytes.
bool readAll(int dirFd, const QString &name, qint64 maxBytes, QByteArray *data);

// True when name is a regular file of size bytes whose CRC-32 is crc.
bool contentIs(int dirFd, const QString &name, quint64 size, quint32 crc);

// Copies the regular file from (AT_FDCWD based, never a link) to the new
// file name below dirFd, with its mode, and syncs it.
bool copyFile(const QString &from, int dirFd, const QString &name);

} // namespace FolderOps
