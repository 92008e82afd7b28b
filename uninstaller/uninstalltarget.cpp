#include "uninstalltarget.h"

#include "platform.h"

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QFileInfo>

namespace {

// Folders of the system's own layout, none of which is ever an installation
// to remove whole (the places below /opt and /usr/local where programs are
// installed are not in it).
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

// A path with links resolved when it exists, as spelt otherwise.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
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

} // namespace

UninstallTarget::Refusal UninstallTarget::check(const QString &dir)
{
    // Compared as canonical paths, so that a link to the home directory or a
    // path with "." and ".." in it cannot pass for something else.
    const QString canonical = dir.isEmpty() ? QString() : QFileInfo(dir).canonicalFilePath();
    if (canonical.isEmpty())
        return Refusal::NoMainProgram;
    if (QDir(canonical).isRoot())
        return Refusal::FileSystemRoot;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (canonical == home)
        return Refusal::HomeDirectory;
    if (!home.isEmpty() && Platform::isAtOrInside(home, canonical))
        return Refusal::HoldsHomeDirectory;
    if (isSystemFolder(canonical))
        return Refusal::SystemFolder;
    if (!QFileInfo(mainProgramPath(canonical)).isFile())
        return Refusal::NoMainProgram;
    return Refusal::None;
}

QString UninstallTarget::message(Refusal refusal, const QString &dir)
{
    const QString shown = QDir::toNativeSeparators(dir);
    QString reason;
    switch (refusal) {
    case Refusal::None:
        return QString();
    case Refusal::FileSystemRoot:
        reason = QStringLiteral("%1 是文件系统的根目录，不是Korvan的安装目录。").arg(shown);
        break;
    case Refusal::HomeDirectory:
        reason = QStringLiteral("%1 是用户的主目录，不是Korvan的安装目录。").arg(shown);
        break;
    case Refusal::HoldsHomeDirectory:
        reason = QStringLiteral("%1 包含用户的主目录，不是Korvan的安装目录。").arg(shown);
        break;
    case Refusal::SystemFolder:
        reason = QStringLiteral("%1 是系统目录，不是Korvan的安装目录。").arg(shown);
        break;
    case Refusal::NoMainProgram:
        reason = QStringLiteral("%1 中没有Korvan主程序（%2），不是Korvan的安装目录。")
                     .arg(shown, Platform::executableName(QLatin1String(Platform::kMainProgram)));
        break;
    }
    return QStringLiteral("未删除任何文件：%1\n请运行Korvan安装目录中的卸载程序。").arg(reason);
}

QString UninstallTarget::mainProgramPath(const QString &dir)
{
    return Platform::withTrailingSlash(dir)
           + Platform::executableName(QLatin1String(Platform::kMainProgram));
}
