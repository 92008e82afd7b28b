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
