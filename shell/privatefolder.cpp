#include "privatefolder.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PrivateFolder {

#ifdef Q_OS_UNIX

namespace {

constexpr mode_t kPrivateMode = S_IRWXU;
constexpr mode_t kPermissionBits = 07777;

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool make(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    // Each round looks again after making or replacing: a link of the
    // user's is replaced, the folder made, then checked.
    for (int round = 0; round < 3; ++round) {
        struct stat info;
        if (::lstat(name.constData(), &info) != 0) {
            if (errno != ENOENT)
                return fail(error, systemError());
            if (::mkdir(name.constData(), kPrivateMode) != 0 && errno != EEXIST)
                return fail(error, systemError());
            continue; // looked at again: made by this start, or by another
        }
        if (info.st_uid != ::geteuid())
            return fail(error, QStringLiteral("it belongs to another user"));
        if (!S_ISDIR(info.st_mode)) {
            // A link or file of the user's own: the folder takes its place.
            if (::unlink(name.constData()) != 0)
                return fail(error, systemError());
            continue;
        }
        // The user's own folder: no one else can replace it in a sticky
        // folder such as /tmp, so its mode can be set through its name.
        if ((info.st_mode & kPermissionBits) != kPrivateMode && ::chmod(name.constData(), kPrivateMode) != 0)
            return fail(error, systemError());
        return true;
    }
    return fail(error, QStringLiteral("it keeps changing"));
}

#else

bool make(const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("not used on this system");
    return false;
}

#endif

} // namespace PrivateFolder
