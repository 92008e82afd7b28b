#include "workspacelock.h"

#include "fileops.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

WorkspaceLock::~WorkspaceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WorkspaceLock::acquire(const QString &repoDir, const std::function<void()> &waiting, QString *error)
{
    const QByteArray native = QFile::encodeName(repoDir);
    bool waited = false;
    for (;;) {
        // Close-on-exec: a git child that outlived the tool would hold it.
        const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            *error = FileOps::systemError(repoDir, errno);
            return false;
        }
        int result = ::flock(fd, LOCK_EX | LOCK_NB);
        if (result != 0 && errno == EWOULDBLOCK) {
            if (!waited && waiting)
                waiting();
            waited = true;
            while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
        }
        if (result != 0) {
            *error = FileOps::systemError(repoDir, errno);
            ::close(fd);
            return false;
        }
        // The holder may have removed the folder (a failed init) and another
        // run made it anew: the lock counts only on the folder that is there.
        struct stat locked;
        struct stat current;
        if (::fstat(fd, &locked) == 0 && ::stat(native.constData(), &current) == 0 && locked.st_dev == current.st_dev
            && locked.st_ino == current.st_ino) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
        if (::access(native.constData(), F_OK) != 0) {
            *error = FileOps::systemError(repoDir, errno);
            return false;
        }
    }
}
