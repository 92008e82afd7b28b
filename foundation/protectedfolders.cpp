#include "protectedfolders.h"

#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

#ifdef Q_OS_UNIX
#include <pwd.h>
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

// A path with links resolved when it exists, cleaned as spelt otherwise.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool isSystemFolder(const QString &canonical)
{
    // Compared with each folder's own resolved form too: /bin is /usr/bin on
    // a merged Debian, /var/run is /run.
    return std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders), [&](const char *folder) {
        const QString path = QLatin1String(folder);
        return canonical == path || canonical == resolved(path);
    });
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
    const QString canonical = resolved(dir);
    if (QDir(canonical).isRoot())
        return Kind::FileSystemRoot;
    if (homes.contains(canonical))
        return Kind::HomeDirectory;
    if (std::any_of(homes.cbegin(), homes.cend(),
                    [&](const QString &home) { return Platform::isAtOrInside(home, canonical); }))
        return Kind::HoldsHomeDirectory;
    if (isSystemFolder(canonical))
        return Kind::SystemFolder;
    return Kind::None;
}

Kind classify(const QString &dir)
{
    return classify(dir, homeFolders());
}

} // namespace ProtectedFolders
