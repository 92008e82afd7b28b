/*
 * Holds a descriptor of the installation directory and turns FolderOps failures into messages that
 * name the full path. The root is opened by its path, following any links leading to it;
 * everything below it goes through openFolderBelow.
 */
#include "installationfolder.h"

#include "folderops.h"
#include "safefile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

InstallationFolder::InstallationFolder(const QString &root)
    : m_root(root)
    , m_fd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd < 0)
        m_error = QStringLiteral("cannot open the installation %1: %2").arg(root, SafeFile::errorText(errno));
}

InstallationFolder::~InstallationFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int InstallationFolder::openFolder(const QString &relative, QString *why) const
{
    QString stoppedAt;
    const int fd = FolderOps::openFolderBelow(m_fd, relative, &stoppedAt);
    if (fd >= 0)
        return fd;
    // errno is saved before the message is built, since the string calls may change it, and
    // restored for the caller.
    const int code = errno;
    *why = code == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(path(stoppedAt))
                         : QStringLiteral("cannot open the folder %1: %2").arg(path(stoppedAt), SafeFile::errorText(code));
    errno = code;
    return -1;
}

int InstallationFolder::openParent(const QString &relative, QString *name, QString *why) const
{
    const int slash = relative.lastIndexOf(QLatin1Char('/'));
    *name = relative.mid(slash + 1);
    return openFolder(parentOf(relative), why);
}

QString InstallationFolder::parentOf(const QString &relative)
{
    // "lib/a.so" gives "lib"; with no slash, lastIndexOf gives -1, clamped to 0, giving the empty
    // path of the installation itself.
    return relative.left(qMax(0, relative.lastIndexOf(QLatin1Char('/'))));
}
