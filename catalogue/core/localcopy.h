#pragma once

#include <QString>

// A project's local copy under the workspace root, as the repository tool
// keeps it (WorkspaceLayout):
//
//   <root>.repo/project-objects/<name>.git   object store
//   <root>.repo/projects/<path>.git          metadata (git directory)
//   <root><path>                             checkout
//
// Path and name come from the tool's `list` output, so they are checked
// before anything is opened or deleted: each must be a plain relative path
// (isPlainRelativePath), no existing component of a place below the root may
// be a link (symbolic link or junction), and the place's parent must resolve
// to the root or a folder inside it. A copy that fails for one place is left
// alone as a whole. Nor is a copy cleared when a place is the installation
// (g_appDirPath, which lies in the root), lies inside it or holds it.
class LocalCopy
{
public:
    // root is the workspace root with its trailing "/" (g_parentDirPath).
    LocalCopy(QString root, QString path, QString name);

    QString objectStore() const;
    QString metadata() const;
    QString checkout() const;

    // Non-empty, not absolute (no leading "/" or "\", no drive), and no part
    // between "/" or "\" is "." or "..". Backslashes count as separators on
    // every platform: the same names reach the program on Windows.
    static bool isPlainRelativePath(const QString &path);

    // Path and name are plain and all three places pass the checks above.
    // The installation is the one g_appDirPath named when the copy was made
    // (the running executable's folder while it is unset).
    bool isSafe() const;

    // Removes the object store, the metadata and the checkout, in this
    // order, with removePath. Only the checkouts of other projects nested
    // inside the checkout stay, whole (isNestedCheckout), with the folders
    // on the way to them; a repository of the user's or a submodule in it
    // goes with the rest, so the project can be downloaded again. False, and
    // nothing deleted, when !isSafe(). What cannot be deleted stays and is
    // not reported.
    bool clear() const;

    // The checkout when the path passes the checks and the checkout is an
    // existing directory; empty otherwise. The name is not needed for this.
    QString checkoutFolder() const;
    // What the user is told when a checkout folder cannot be opened, and for how long.
    static constexpr char kOpenFailedTip[] = "打开路径失败！~";
    static constexpr int kOpenFailedTipMs = 1000;

    // Deletes path. False for an empty path or one where nothing exists (a
    // dangling link exists); true otherwise, whatever could be deleted.
    // A file or link is deleted; a link is never followed, so its target is
    // left. A directory loses every entry (hidden ones included) and then
    // itself. Anything else (a pipe, a socket, a device) is left. Where an
    // entry cannot be removed, owner write is added to its folder (and on
    // Windows to a read-only file itself; never to a link, and on Unix never
    // to a file, which may be a hard link of a file outside) and the removal
    // tried once more.
    static bool removePath(const QString &path);

private:
    // The folder root + relative (below the checkout) is the repository
    // tool's checkout of the project at that path.
    bool isNestedCheckout(const QString &relative) const;
    // root + relative passes the link and containment checks.
    bool isContained(const QString &relative) const;
    // root + relative is, holds or lies inside the installation.
    bool reachesInstallation(const QString &relative) const;

    QString m_root;
    QString m_installation;
    QString m_path;
    QString m_name;
};
