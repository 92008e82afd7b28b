#pragma once

#include <QList>
#include <QString>

// Ends the running copies of one executable file the way a user closing them
// would: a termination request, never a forced kill.
//
// On Linux only processes of the current user whose executable (as
// /proc/<pid>/exe names it) is exactly that file are touched: the same program
// started from another directory, other users' processes and every other
// program are left alone. The path itself decides, never a link followed: a
// process still running a file that was since deleted or replaced by a
// rename (as the updater replaces the program) is matched by "<path>
// (deleted)", and an executable path that is a symbolic link matches no
// process, since its processes run whatever it points at. Where the file is
// there, device and inode must be the running executable's too. On Windows the
// request goes to every process of the file's image name through taskkill.
class ProcessTerminator
{
public:
    static constexpr int kDefaultWaitMs = 3000;

    // Asks every such process to end and waits up to waitMs for all of them
    // to be gone; one that ignores the request is left running. Returns the
    // ids of the processes asked (always empty on Windows).
    static QList<qint64> terminate(const QString &executablePath, int waitMs = kDefaultWaitMs);

    // The current user's processes running executablePath, this one excluded.
    static QList<qint64> processesOf(const QString &executablePath);
};
