#include "privatefolder.h"

#include "safefile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kPermissionBits = 07777;

} // namespace

PrivateFolder::PrivateFolder(const QString &path)
    : m_path(QDir::cleanPath(path))
{
    const QByteArray native = QFile::encodeName(m_path);
    if (::mkdir(native.constData(), kPrivateMode) != 0 && errno != EEXIST) {
        m_error = QStringLiteral("cannot create %1: %2").arg(m_path, SafeFile::errorText(errno));
        return;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link gives ENOTDIR or ELOOP, depending on what it points at.
        const int code = errno;
        struct stat status {};
        if (::lstat(native.constData(), &status) == 0 && S_ISLNK(status.st_mode))
            m_error = QStringLiteral("%1 is a symbolic link, not a folder of its own").arg(m_path);
        else if (code == ENOTDIR)
            m_error = QStringLiteral("%1 is not a folder").arg(m_path);
        else
            m_error = QStringLiteral("cannot open %1: %2").arg(m_path, SafeFile::errorText(code));
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        m_error = QStringLiteral("cannot examine %1: %2").arg(m_path, SafeFile::errorText(errno));
    } else if (status.st_uid != ::geteuid()) {
        m_error = QStringLiteral("%1 belongs to another user (uid %2), not to this one (uid %3)")
                      .arg(m_path).arg(status.st_uid).arg(::geteuid());
    } else if (status.st_mode & (S_IWGRP | S_IWOTH)) {
        m_error = QStringLiteral("%1 may be written by %2 (mode %3); make it private to its owner (chmod 700)")
                      .arg(m_path,
                           (status.st_mode & S_IWOTH) ? QStringLiteral("other users") : QStringLiteral("its group"))
                      .arg(status.st_mode & kPermissionBits, 4, 8, QLatin1Char('0'));
    } else if ((status.st_mode & kPermissionBits) != kPrivateMode && ::fchmod(fd, kPrivateMode) != 0) {
        m_error = QStringLiteral("cannot make %1 private: %2").arg(m_path, SafeFile::errorText(errno));
    }
    if (!m_error.isEmpty()) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PrivateFolder::makeInSharedPlace(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    struct stat status {};
    if (::lstat(native.constData(), &status) == 0 && !S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && ::unlink(native.constData()) != 0 && errno != ENOENT) {
        if (error)
            *error = QStringLiteral("cannot remove %1: %2").arg(path, SafeFile::errorText(errno));
        return false;
    }
    const PrivateFolder folder(path);
    if (error)
        *error = folder.errorString();
    return folder.isValid();
}
