#pragma once

#include <QString>
#include <QStringList>

// Folders that no program of an installation ever fills or empties as a
// whole. The uninstaller removes no such folder, and the repository tool
// writes nothing into one as its workspace: a workspace is filled with
// checkouts at whatever paths a manifest names, which in the home folder
// would be ~/.ssh, ~/bin or ~/.config/autostart.
namespace ProtectedFolders {

enum class Kind {
    None,
    FileSystemRoot,
    HomeDirectory,      // a home folder of homeFolders()
    HoldsHomeDirectory, // a folder above one (/home, say)
    SystemFolder,       // /usr, /etc, /var/lib and their like
};

// The user's home folders with links resolved, each once: $HOME and the home
// that the password database gives the account the program runs as. They
// differ where HOME was set to something else (sudo, a test, a shell
// script), and the files at stake are in both. Homes that do not exist are
// left out.
QStringList homeFolders();

// What dir is, compared with links resolved, so that a link to the home
// folder or a path with "." and ".." in it cannot pass for something else; a
// dir that does not exist is compared as spelt, cleaned. homes: canonical
// paths, as homeFolders() gives them.
Kind classify(const QString &dir, const QStringList &homes);
Kind classify(const QString &dir); // against homeFolders()

} // namespace ProtectedFolders
