#pragma once

#include <QString>

// Names inside an installation directory that more than one program of the
// installation uses (the main program, the updater).

// Working folder for downloads, the update package and the update log.
inline constexpr char kTempDirName[] = "temp";

// The updater's staging folders in temp/: this prefix and six letters or
// digits. One that is left there is an update that was cut off.
inline constexpr char kStagingPrefix[] = "update-";
inline constexpr int kStagingSuffixLength = 6;

inline bool isStagingFolderName(const QString &name)
{
    if (name.size() != int(sizeof(kStagingPrefix)) - 1 + kStagingSuffixLength
        || !name.startsWith(QLatin1String(kStagingPrefix)))
        return false;
    for (int i = int(sizeof(kStagingPrefix)) - 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

// The updater's only argument when the main program hands over to it at
// start, to finish or roll back an update that was cut off, and nothing else.
inline constexpr char kUpdaterRecoverOption[] = "--recover";

// How a run of Update with kUpdaterRecoverOption ends (its exit status), for
// the main program that waits for it at start.
enum class RecoveryStatus : int {
    // Nothing was left over, or the cut-off update was finished or rolled
    // back: the installation is whole.
    Whole = 0,
    // A leftover could not be finished or rolled back (or temp/ was refused):
    // it stays in temp/ and the installation may be part old, part new. Update
    // says why in its last line on standard error.
    Unfinished = 1,
    // A leftover whose journal cannot be read was set aside (renamed in temp/
    // and kept for the user, with a line in update.log), so the next update
    // goes on: the update it belonged to did not take.
    SetAside = 2,
};
