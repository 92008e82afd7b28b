#pragma once

#include <QString>
#include <QStringList>

// Folders that no program of an installation fills or empties as a whole,
// one rule for its two uses:
//
// - The repository tool writes nothing into a workspace of any kind but
//   None. A workspace is filled with checkouts at whatever paths a manifest
//   names, which in the home folder would be ~/.ssh, ~/bin or
//   ~/.config/autostart, and in a hidden folder of home (an installation at
//   ~/.local/Korvan or ~/.config/Korvan) ~/.local/bin or ~/.config/autostart.
// - The uninstaller removes no folder of the kinds FileSystemRoot,
//   HomeDirectory, HoldsHomeDirectory and SystemFolder. It removes only the
//   installation folder itself, never the workspace, so an installation
//   InHiddenFolderOfHome (~/.local/Korvan) may go: it takes nothing but its
//   own folder with it.
//
// Folders are compared by identity (device and inode, links followed as a
// write through the path would follow them), so a link, a path with "." and
// "..", or a bind mount of the home folder, of a folder above it, of the root
// or of a system folder is recognised wherever it is mounted.
namespace ProtectedFolders {

enum class Kind {
    None,
    FileSystemRoot,
    HomeDirectory,        // a home folder of homeFolders()
    HoldsHomeDirectory,   // a folder above one (/home, say)
    SystemFolder,         // /usr, /etc, /var/lib and their like
    InHiddenFolderOfHome, // a component below a home starts with "." (~/.local, ~/.config/x)
};

// The user's home folders with links resolved, each once: $HOME and the home
// that the password database gives the account the program runs as. They
// differ where HOME was set to something else (sudo, a test, a shell
// script), and the files at stake are in both. Homes that do not exist are
// left out.
QStringList homeFolders();

// What dir is. The kinds are tried in the order of the enumeration, so the
// home folder /root is HomeDirectory, not SystemFolder. A dir that does not
// exist is none of the folders themselves, but may still lie in a hidden
// folder of a home. homes: canonical paths, as homeFolders() gives them.
Kind classify(const QString &dir, const QStringList &homes);
Kind classify(const QString &dir); // against homeFolders()

} // namespace ProtectedFolders
