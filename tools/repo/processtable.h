#pragma once

#include <sys/types.h>

#include <utility>
#include <vector>

// The kernel's table of processes as /proc shows it (Linux): what the tool
// needs to end git together with the helpers git started, and to tell
// whether a process that wrote a file is still running.
namespace ProcessTable {

// The state letter and parent of process pid ("pid (name) state ppid ..."
// in /proc/PID/stat). False when there is no such process.
bool readStat(pid_t pid, char *state, pid_t *parent);

// Gone, or ended and waiting only to be reaped (a zombie still answers
// kill(pid, 0)).
bool hasEnded(pid_t pid);

// Every process below root, each with its parent: the children of root,
// their children, and so on.
std::vector<std::pair<pid_t, pid_t>> descendantsOf(pid_t root);

} // namespace ProcessTable
