#include "parentdeath.h"

#include <csignal>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#include <unistd.h>

namespace ParentDeath {

bool tieChildToParent(qint64 parent, int signal)
{
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, signal);
    // The signal is set only for a death after this call: a parent that died
    // before it has left the child to another (init or a subreaper).
    return qint64(::getppid()) == parent;
#else
    Q_UNUSED(parent)
    Q_UNUSED(signal)
    return true;
#endif
}

bool tieToStarter()
{
    // The tool cannot know its starter from before its own start: what it
    // reads first is taken as the starter, and a death up to the signal is
    // seen by reading again.
    return tieChildToParent(qint64(::getppid()), SIGKILL);
}

qint64 currentProcessId()
{
    return qint64(::getpid());
}

} // namespace ParentDeath
