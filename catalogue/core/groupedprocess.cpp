#include "groupedprocess.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

GroupedProcess::GroupedProcess(QObject *parent)
    : QProcess(parent)
{
}

void GroupedProcess::setupChildProcess()
{
#ifdef Q_OS_UNIX
    // Runs in the child between fork and exec.
    ::setpgid(0, 0);
#endif
}

void GroupedProcess::killGroup()
{
    if (state() == QProcess::NotRunning)
        return;
#ifdef Q_OS_UNIX
    // While the state is not NotRunning the leader has not been reaped, so
    // its id cannot have been reused and still names this group.
    const qint64 leader = processId();
    if (leader > 0 && ::kill(-static_cast<pid_t>(leader), SIGKILL) == 0)
        return;
#endif
    kill();
}
