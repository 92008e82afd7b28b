/*
 * Walks the place one component at a time from root, each looked at with lstat so that no symbolic
 * link is followed. It stops at the first component that is a link, is not a folder, or has the
 * same device and inode as the installation folder. The installation itself is looked at with
 * stat, following links, so it is recognised however it is reached.
 */
#include "placewalk.h"

#include <QFile>

#include <sys/stat.h>

namespace PlaceWalk {

QString problem(const QString &root, const QString &relative, const QString &installation)
{
    struct stat app;
    // An empty installation, or one that cannot be looked at, switches the installation test off.
    const bool knowsApp = !installation.isEmpty() && ::stat(QFile::encodeName(installation).constData(), &app) == 0;
    QString path = root;
    for (int start = 0; start < relative.size();) {
        int end = relative.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = relative.size();
        path += QLatin1Char('/') + relative.mid(start, end - start);
        // path grows from root one component per turn while shown is the same prefix of relative:
        // for "a/b/c" the second turn looks at ROOT/a/b and names "a/b".
        const QString shown = relative.left(end);
        start = end + 1;
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return QString(); // missing (or unreadable, and then not writable either)
        if (S_ISLNK(info.st_mode))
            return QStringLiteral("passes through the symbolic link %1").arg(shown);
        if (!S_ISDIR(info.st_mode))
            return QStringLiteral("passes through %1, which is not a folder").arg(shown);
        if (knowsApp && info.st_dev == app.st_dev && info.st_ino == app.st_ino)
            return QStringLiteral("passes through the installation folder %1").arg(shown);
    }
    return QString();
}

} // namespace PlaceWalk
