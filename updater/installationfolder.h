#pragma once

#include <QString>

// The installation directory, held open while an install or a recovery
// works on it. Every name below it is reached from this descriptor one step
// at a time without following a symbolic link (FolderOps::openFolderBelow):
// a folder of the installation that is a link (data -> a folder elsewhere),
// there before or put there while Update runs, is never passed through.
// The installation itself may lie behind links; it is opened by its path.
class InstallationFolder
{
public:
    // root: the installation directory with one trailing "/".
    explicit InstallationFolder(const QString &root);
    ~InstallationFolder();
    InstallationFolder(const InstallationFolder &) = delete;
    InstallationFolder &operator=(const InstallationFolder &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // Why the installation cannot be opened; empty when it is open.
    QString errorString() const { return m_error; }

    // The absolute path of relative, for messages.
    QString path(const QString &relative) const { return m_root + relative; }

    // Opens the folder relative ("lib/plugins"; empty: the installation).
    // -1, with errno as FolderOps::openFolderBelow leaves it and a reason in
    // *why, when a step is a link, missing or no folder.
    int openFolder(const QString &relative, QString *why) const;

    // Opens the folder that holds relative (a file or folder below the
    // installation) and gives its last step in *name; -1 as openFolder.
    int openParent(const QString &relative, QString *name, QString *why) const;

    // The folder that holds relative, relative too (empty: the installation).
    static QString parentOf(const QString &relative);

private:
    QString m_root;
    int m_fd = -1;
    QString m_error;
};
