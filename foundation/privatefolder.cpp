#include "privatefolder.h"

#include "safefile.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kPermissionBits = 07777;

QString octalMode(mode_t mode)
{
    return QStringLiteral("%1").arg(mode & kPermissionBits, 4, 8, QLatin1Char('0'));
}

// The names in the open folder fd, "." and ".." left out. Read through a
// description of its own, so fd's reading position stays where it was.
bool folderNames(int fd, QByteArrayList *names)
{
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return false;
    DIR *dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return false;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names->append(name);
    }
    const int code = errno;
    ::closedir(dir);
    errno = code;
    return code == 0;
}

// Removes the entry name of the folder dirFd, a folder with everything in
// it, never following a link. False, with errno, when something stays.
bool removeEntry(int dirFd, const QByteArray &name, int depth)
{
    struct stat status {};
    if (::fstatat(dirFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
    if (depth >= PrivateFolder::kMaxRemovalDepth) {
        errno = ELOOP;
        return false;
    }
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArrayList names;
    bool emptied = folderNames(fd, &names);
    for (const QByteArray &inner : qAsConst(names)) {
        if (!emptied)
            break;
        emptied = removeEntry(fd, inner, depth + 1);
    }
    const int code = errno;
    ::close(fd);
    if (!emptied) {
        errno = code;
        return false;
    }
    return ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

} // namespace

PrivateFolder::PrivateFolder(const QString &path)
    : PrivateFolder(path, Place::Installation)
{
}

PrivateFolder::PrivateFolder(const QString &path, Place place)
    : m_path(QDir::cleanPath(path))
{
    check(place);
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PrivateFolder::refuse(Refusal refusal, const QString &why, int code)
{
    m_refusal = refusal;
    m_error = why;
    m_errorCode = code;
}

void PrivateFolder::check(Place place)
{
    const QByteArray native = QFile::encodeName(m_path);
    if (::mkdir(native.constData(), kPrivateMode) != 0 && errno != EEXIST) {
        const int code = errno;
        refuse(Refusal::Unavailable, QStringLiteral("cannot create %1: %2").arg(m_path, SafeFile::errorText(code)),
               code);
        return;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link gives ENOTDIR or ELOOP, depending on what it points at.
        const int code = errno;
        struct stat status {};
        if (::lstat(native.constData(), &status) == 0 && S_ISLNK(status.st_mode))
            refuse(Refusal::Link, QStringLiteral("%1 is a symbolic link, not a folder of its own").arg(m_path));
        else if (code == ENOTDIR)
            refuse(Refusal::NotAFolder, QStringLiteral("%1 is not a folder").arg(m_path));
        else
            refuse(Refusal::Unavailable, QStringLiteral("cannot open %1: %2").arg(m_path, SafeFile::errorText(code)),
                   code);
        return;
    }
    const auto refuseOpen = [&](Refusal refusal, const QString &why, int code = 0) {
        refuse(refusal, why, code);
        ::close(fd);
    };

    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int code = errno;
        refuseOpen(Refusal::Unavailable, QStringLiteral("cannot examine %1: %2").arg(m_path, SafeFile::errorText(code)),
                   code);
        return;
    }
    if (status.st_uid != ::geteuid()) {
        refuseOpen(Refusal::OtherOwner, QStringLiteral("%1 belongs to another user (uid %2), not to this one (uid %3)")
                                            .arg(m_path)
                                            .arg(status.st_uid)
                                            .arg(::geteuid()));
        return;
    }
    // In a shared place others may have put anything into a folder they
    // could write to, and a name there may be taken again at any time.
    if (place == Place::Shared && (status.st_mode & (S_IWGRP | S_IWOTH))) {
        refuseOpen(Refusal::OpenToOthers,
                   QStringLiteral("%1 may be written by %2 (mode %3); make it private to its owner (chmod 700)")
                       .arg(m_path,
                            (status.st_mode & S_IWOTH) ? QStringLiteral("other users") : QStringLiteral("its group"),
                            octalMode(status.st_mode)));
        return;
    }
    if ((status.st_mode & kPermissionBits) != kPrivateMode) {
        const mode_t before = status.st_mode;
        if (::fchmod(fd, kPrivateMode) != 0) {
            const int code = errno;
            // The owner may change a folder's mode wherever modes exist: a
            // refusal here comes from the file system (FAT refuses, a
            // read-only one says so).
            if (code == EPERM || code == EOPNOTSUPP || code == ENOTSUP)
                refuseOpen(Refusal::CannotKeepPrivate,
                           QStringLiteral("%1 (mode %2) cannot be made private: %3; its file system keeps no Linux "
                                          "permissions")
                               .arg(m_path, octalMode(before), SafeFile::errorText(code)));
            else
                refuseOpen(Refusal::Unavailable,
                           QStringLiteral("cannot make %1 private: %2").arg(m_path, SafeFile::errorText(code)), code);
            return;
        }
        // exFAT and FAT, and shares mounted with fixed modes, take the
        // change without an error and keep the mode they had.
        if (::fstat(fd, &status) != 0 || (status.st_mode & kPermissionBits) != kPrivateMode) {
            refuseOpen(Refusal::CannotKeepPrivate,
                       QStringLiteral("%1 stays at mode %2 after it was made private (0700): its file system keeps "
                                      "no Linux permissions")
                           .arg(m_path, octalMode(status.st_mode)));
            return;
        }
    }
    // Only now that nobody else can reach into it: what others put there
    // while they could goes.
    if (place == Place::Installation) {
        QByteArrayList names;
        if (!folderNames(fd, &names)) {
            const int code = errno;
            refuseOpen(Refusal::Unavailable,
                       QStringLiteral("cannot read %1: %2").arg(m_path, SafeFile::errorText(code)), code);
            return;
        }
        for (const QByteArray &name : qAsConst(names)) {
            struct stat entry {};
            if (::fstatat(fd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || entry.st_uid == ::geteuid())
                continue;
            if (!removeEntry(fd, name, 0)) {
                const int code = errno;
                refuseOpen(Refusal::ForeignEntries,
                           QStringLiteral("%1 holds %2 of another user (uid %3), which cannot be removed: %4")
                               .arg(m_path, QFile::decodeName(name))
                               .arg(entry.st_uid)
                               .arg(SafeFile::errorText(code)));
                return;
            }
        }
    }
    m_fd = fd;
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
    const PrivateFolder folder(path, Place::Shared);
    if (error)
        *error = folder.errorString();
    return folder.isValid();
}
