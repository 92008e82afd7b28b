/*
 * Decides whether a directory may be uninstalled and words any refusal. check() resolves the path
 * canonically and lets ProtectedFolders reject roots, home folders and system folders. It then
 * requires the main program file directly inside the directory. message() turns the Refusal into
 * the text shown to the user.
 */
#include "uninstalltarget.h"

#include "platform.h"
#include "protectedfolders.h"

#include <QDir>
#include <QFileInfo>

UninstallTarget::Refusal UninstallTarget::check(const QString &dir)
{
    // A missing directory is no installation; what an existing one is,
    // ProtectedFolders tells by identity (links, "." and "..", bind mounts).
    const QString canonical = dir.isEmpty() ? QString() : QFileInfo(dir).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so an empty dir and a missing dir
    // both give NoMainProgram.
    if (canonical.isEmpty())
        return Refusal::NoMainProgram;
    switch (ProtectedFolders::classify(canonical)) {
    case ProtectedFolders::Kind::FileSystemRoot:
        return Refusal::FileSystemRoot;
    case ProtectedFolders::Kind::HomeDirectory:
        return Refusal::HomeDirectory;
    case ProtectedFolders::Kind::HoldsHomeDirectory:
        return Refusal::HoldsHomeDirectory;
    case ProtectedFolders::Kind::SystemFolder:
        return Refusal::SystemFolder;
    case ProtectedFolders::Kind::InHiddenFolderOfHome:
        // ~/.local/Korvan, say: only the installation's own folder goes, and
        // the hidden folder around it stays.
    case ProtectedFolders::Kind::None:
        // The two allowed kinds go on to the main program test.
        break;
    }
    // The test runs on the canonical path, so a dir reached through a link is checked at its
    // target. isFile follows links, so a main program that links to a file also passes.
    if (!QFileInfo(mainProgramPath(canonical)).isFile())
        return Refusal::NoMainProgram;
    return Refusal::None;
}

QString UninstallTarget::message(Refusal refusal, const QString &dir)
{
    // The message names dir as the caller gave it, not its canonical form.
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
    // Every refusal text is wrapped to say that no file was deleted. None has already returned an
    // empty string before this point.
    return QStringLiteral("未删除任何文件：%1\n请运行Korvan安装目录中的卸载程序。").arg(reason);
}

QString UninstallTarget::mainProgramPath(const QString &dir)
{
    // The main program is looked for directly in dir, not in a sub-folder.
    return Platform::withTrailingSlash(dir)
           + Platform::executableName(QLatin1String(Platform::kMainProgram));
}
