/*
 * Decides whether this user may update an installation or download into its workspace, and maps
 * each Problem to the text shown to the user. forUpdates hands temp/ to PrivateFolder, which makes
 * it, makes it private and clears it, then turns its refusal into a Problem. Only when temp/ is
 * accepted, or cannot be made for a permission reason, does it also test the installation folder
 * itself. forDownloads tests the workspace root, then each tool folder that already exists.
 * writableFolder asks the kernel using the effective ids. On a denial, it compares the folder's
 * owner with the effective uid to tell OtherUsersFolder from NotWritable.
 */
#include "installationaccess.h"

#include "installationlayout.h"
#include "privatefolder.h"
#include "safefile.h"
#include "workspacelayout.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstallationAccess {

namespace {

const QString kUpdateOtherUser = QStringLiteral(
    "Korvan 的安装目录属于其他用户，当前用户不能在这里更新。请把 Korvan 安装到您自己的文件夹中"
    "（位于支持 Linux 权限的磁盘上），再检查更新。");
const QString kUpdateNoPermissions = QStringLiteral(
    "Korvan 安装在不支持 Linux 权限的磁盘上（如 exFAT、FAT），更新用的文件夹无法设为私有，不能在这里更新。"
    "请把 Korvan 安装到支持 Linux 权限的磁盘上您自己的文件夹中，再检查更新。");
const QString kUpdateNotWritable = QStringLiteral("Korvan 的安装目录无法写入，不能在这里更新。");
const QString kUpdateUnusable = QStringLiteral(
    "安装目录中的 temp 不是可用的私有文件夹（它是链接或文件，或含有无法删除的其他用户文件），暂时不能更新。");
const QString kDownloadOtherUser = QStringLiteral(
    "下载目录属于其他用户，当前用户不能在这里下载资料。请把 Korvan 安装到您自己的文件夹中，再下载。");
const QString kDownloadNotWritable = QStringLiteral("下载目录无法写入，不能下载资料。");

// Whether this user (its effective ids, as the kernel checks them) may
// create and remove entries in the folder at path. Else the verdict says
// whose folder it is.
Verdict writableFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // W_OK with X_OK is what creating and removing entries needs. AT_EACCESS makes the kernel use
    // the effective ids rather than the real ones.
    if (::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return {};
    // errno is kept before stat() can overwrite it.
    const int code = errno;
    struct stat status {};
    // Example: a folder owned by uid 0, checked by uid 1000, fails with EACCES and becomes
    // OtherUsersFolder. The user's own folder on a read-only disk fails with EROFS, and a failed
    // stat gives NotWritable too.
    if ((code == EACCES || code == EPERM) && ::stat(native.constData(), &status) == 0 && status.st_uid != ::geteuid())
        return {Problem::OtherUsersFolder, QStringLiteral("%1 belongs to another user (uid %2) and cannot be written "
                                                          "by this one (uid %3)")
                                               .arg(path)
                                               .arg(status.st_uid)
                                               .arg(::geteuid())};
    return {Problem::NotWritable, QStringLiteral("%1 cannot be written: %2").arg(path, SafeFile::errorText(code))};
}

bool isFolder(const QString &path)
{
    struct stat status {};
    // lstat, not stat, so a link is not taken for a folder and is skipped by forDownloads.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

Verdict forUpdates(const QString &appDir)
{
    const QString dir = QDir::cleanPath(appDir);
    const PrivateFolder temp(dir + QLatin1Char('/') + QLatin1String(kTempDirName));
    switch (temp.refusal()) {
    case PrivateFolder::Refusal::None:
        // Update renames the new files into the installation.
        return writableFolder(dir);
    case PrivateFolder::Refusal::OtherOwner:
        return {Problem::OtherUsersFolder, temp.errorString()};
    case PrivateFolder::Refusal::CannotKeepPrivate:
        return {Problem::NoPermissions, temp.errorString()};
    case PrivateFolder::Refusal::Unavailable:
        // Most often temp/ cannot be made in an installation of somebody else's.
        if (temp.errorCode() == EACCES || temp.errorCode() == EPERM || temp.errorCode() == EROFS) {
            Verdict verdict = writableFolder(dir);
            if (!verdict.isOk()) {
                verdict.detail = temp.errorString() + QStringLiteral("; ") + verdict.detail;
                return verdict;
            }
        }
        return {Problem::Unusable, temp.errorString()};
    // A link, a file, another user's entry that cannot be removed, or a mode open to others all
    // end as Unusable, as does any refusal value not listed.
    case PrivateFolder::Refusal::Link:
    case PrivateFolder::Refusal::NotAFolder:
    case PrivateFolder::Refusal::ForeignEntries:
    case PrivateFolder::Refusal::OpenToOthers:
        break;
    }
    return {Problem::Unusable, temp.errorString()};
}

Verdict forDownloads(const QString &workspaceRoot)
{
    const QString root = QDir::cleanPath(workspaceRoot);
    Verdict verdict = writableFolder(root);
    if (!verdict.isOk())
        return verdict;
    // A shared installation's second user finds the first one's tool folders.
    const QString repo = root + QLatin1Char('/') + QLatin1String(WorkspaceLayout::kRepoDir);
    // Checked in this order, and the first failure is returned. A folder that does not exist yet
    // is skipped, and the result is then the last passing verdict.
    for (const QString &folder : {repo, repo + QLatin1Char('/') + QLatin1String(WorkspaceLayout::kProjectsDir),
                                  repo + QLatin1Char('/') + QLatin1String(WorkspaceLayout::kObjectsDir)}) {
        if (!isFolder(folder))
            continue;
        verdict = writableFolder(folder);
        if (!verdict.isOk())
            return verdict;
    }
    return verdict;
}

QString updateText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::OtherUsersFolder:
        return kUpdateOtherUser;
    case Problem::NoPermissions:
        return kUpdateNoPermissions;
    case Problem::NotWritable:
        return kUpdateNotWritable;
    case Problem::Unusable:
        break;
    }
    return kUpdateUnusable;
}

// Only OtherUsersFolder has a text of its own; every other problem shares the one text about an
// unwritable download folder.
QString downloadText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::OtherUsersFolder:
        return kDownloadOtherUser;
    case Problem::NoPermissions:
    case Problem::NotWritable:
    case Problem::Unusable:
        break;
    }
    return kDownloadNotWritable;
}

} // namespace InstallationAccess
