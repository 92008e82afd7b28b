#pragma once

#include <QString>

// Whether a directory may be removed as a Korvan installation. Started from
// the wrong place (a copy in the home directory or above it, a link or a bind
// mount elsewhere), the uninstaller would otherwise erase a directory that is
// not an installation. Refused, whatever they hold: the protected folders
// (ProtectedFolders: the file-system root, the home folders and every folder
// above them, and the standard system folders, also where they are
// bind-mounted); then any folder without the main program. An installation
// inside a hidden folder of home (~/.local/Korvan) is removed like any other:
// it is only its own folder.
class UninstallTarget
{
public:
    enum class Refusal {
        None,
        FileSystemRoot,
        HomeDirectory,
        HoldsHomeDirectory, // a folder above the home directory (/home, say)
        SystemFolder,       // /usr, /etc, /var/lib and their like
        NoMainProgram,      // also for a missing directory
    };

    static Refusal check(const QString &dir);

    // What the user is told, naming dir; empty for Refusal::None.
    static QString message(Refusal refusal, const QString &dir);

    // The main program's executable in the installation dir.
    static QString mainProgramPath(const QString &dir);
};
