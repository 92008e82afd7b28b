#pragma once

#include <QString>

// Whether this user can update an installation and download into its
// workspace, and if not, what to tell them. An installation works only as
// its user's own, on a file system with Linux permissions: updates need a
// private temp/ (PrivateFolder) and an installation folder they may write;
// downloads need a workspace they may write. Root's /opt/Astrel/Korvan,
// another user's share of one, or one on an exFAT stick fail otherwise,
// each download with "Permission denied", each update without a word.
//
// The checks need no window: the update dialog and the download window ask
// them and show the texts below (Chinese, one per problem), with the English
// detail as a plain-text line and in the logs.
namespace InstallationAccess {

enum class Problem {
    None,
    OtherUsersFolder, // the folder belongs to another user and cannot be written
    NoPermissions,    // its file system keeps no Linux permissions (exFAT, FAT): temp/ cannot be private
    NotWritable,      // the user's own, but it cannot be written (a read-only disk, its mode)
    Unusable,         // temp/ is a link or a file, or holds another user's entry that cannot go
};

struct Verdict
{
    Problem problem = Problem::None;
    QString detail; // English, what was found where; empty when None

    bool isOk() const { return problem == Problem::None; }
};

// Updates of the installation appDir: its temp/ is prepared by PrivateFolder's
// rule (made when missing, made private, cleared of other users' entries),
// and appDir itself must be writable, as Update moves the new files there.
Verdict forUpdates(const QString &appDir);

// Downloads into the workspace root (the installation's parent): it, and
// the tool's folders in it that exist already (.repo and the two that hold
// projects), must be writable.
Verdict forDownloads(const QString &workspaceRoot);

// What the update dialog tells the user instead of offering "更新".
QString updateText(Problem problem);
// What one box tells the user when downloads are requested.
QString downloadText(Problem problem);

} // namespace InstallationAccess
