#include "protectedfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <algorithm>
#include <iterator>
#include <optional>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ProtectedFolders {

namespace {

// Folders of the system's own layout (the places below /opt and /usr/local
// where programs are installed are not in it).
const char *const kSystemFolders[] = {
    "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib32", "/lib64", "/libx32", "/media", "/mnt",
    "/opt", "/proc", "/root", "/run", "/sbin", "/srv", "/sys", "/tmp", "/usr", "/var",
    "/usr/bin", "/usr/games", "/usr/include", "/usr/lib", "/usr/lib32", "/usr/lib64", "/usr/libexec",
    "/usr/libx32", "/usr/local", "/usr/sbin", "/usr/share", "/usr/src",
    "/usr/local/bin", "/usr/local/etc", "/usr/local/games", "/usr/local/include", "/usr/local/lib",
    "/usr/local/man", "/usr/local/sbin", "/usr/local/share", "/usr/local/src",
    "/var/backups", "/var/cache", "/var/lib", "/var/local", "/var/lock", "/var/log", "/var/mail",
    "/var/opt", "/var/run", "/var/spool", "/var/tmp",
};

// Which folder on disk a path reaches, links followed. A bind mount shows
// the folder it mounts: its device and inode are the folder's own, where a
// comparison of paths, even resolved ones, would take it for another.
struct FolderId
{
#ifdef Q_OS_UNIX
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderId &other) const { return device == other.device && inode == other.inode; }
#else
    QString canonical;
    bool operator==(const FolderId &other) const { return canonical == other.canonical; }
#endif
};

std::optional<FolderId> folderId(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
#else
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return FolderId{canonical};
#endif
}

using FolderIds = QVector<FolderId>;

void addId(FolderIds *ids, const QString &path)
{
    if (const std::optional<FolderId> id = folderId(path); id && !ids->contains(*id))
        ids->append(*id);
}

// An absolute path and every folder above it, up to the root, as spelt.
QStringList withFoldersAbove(const QString &path)
{
    QStringList paths{path};
    for (QString folder = path; !QDir(folder).isRoot();) {
        const int slash = folder.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        folder = slash == 0 ? QStringLiteral("/") : folder.left(slash);
        paths << folder;
    }
    return paths;
}

// A path with links resolved when it exists, absolute and cleaned as spelt
// otherwise.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isSystemFolder(const FolderId &id)
{
    // By identity, so /bin is /usr/bin on a merged Debian and /var/run is
    // /run without a list of their resolved forms.
    return std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders),
                       [&](const char *folder) { return folderId(QLatin1String(folder)) == id; });
}

// Whether a component of path below a home folder (one that is, by
// identity, a home of homeIds) starts with ".". Every folder above path is
// tried, so a home reached through a bind mount or a link counts too.
bool liesInHiddenFolderOfHome(const QString &path, const FolderIds &homeIds)
{
    const QStringList folders = withFoldersAbove(path);
    for (const QString &folder : folders) {
        const std::optional<FolderId> id = folderId(folder);
        if (!id || !homeIds.contains(*id))
            continue;
        const QString below = path.mid(folder.size());
        const QStringList components = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (std::any_of(components.cbegin(), components.cend(),
                        [](const QString &component) { return component.startsWith(QLatin1Char('.')); }))
            return true;
    }
    return false;
}

QString accountHome()
{
#ifdef Q_OS_UNIX
    if (const struct passwd *account = ::getpwuid(::geteuid()); account && account->pw_dir)
        return QFile::decodeName(account->pw_dir);
#endif
    return QString();
}

} // namespace

QStringList homeFolders()
{
    QStringList homes;
    for (const QString &home : {QDir::homePath(), accountHome()}) {
        const QString canonical = home.isEmpty() ? QString() : QFileInfo(home).canonicalFilePath();
        if (!canonical.isEmpty() && !homes.contains(canonical))
            homes << canonical;
    }
    return homes;
}

Kind classify(const QString &dir, const QStringList &homes)
{
    if (dir.isEmpty())
        return Kind::None;
    const QString path = resolved(dir);
    FolderIds homeIds;
    FolderIds aboveHomeIds;
    for (const QString &home : homes) {
        const QStringList folders = withFoldersAbove(resolved(home));
        addId(&homeIds, folders.constFirst());
        for (auto folder = folders.cbegin() + 1; folder != folders.cend(); ++folder)
            addId(&aboveHomeIds, *folder);
    }

    if (QDir(path).isRoot())
        return Kind::FileSystemRoot;
    if (const std::optional<FolderId> id = folderId(path)) {
        if (folderId(QDir::rootPath()) == id)
            return Kind::FileSystemRoot;
        if (homeIds.contains(*id))
            return Kind::HomeDirectory;
        if (aboveHomeIds.contains(*id))
            return Kind::HoldsHomeDirectory;
        if (isSystemFolder(*id))
            return Kind::SystemFolder;
    }
    if (liesInHiddenFolderOfHome(path, homeIds))
        return Kind::InHiddenFolderOfHome;
    return Kind::None;
}

Kind classify(const QString &dir)
{
    return classify(dir, homeFolders());
}

} // namespace ProtectedFolders
