/*
 * Reads a process's state letter and parent from /proc/PID/stat; hasEnded builds on that read.
 * descendantsOf first takes one snapshot of every process and its parent, then walks the parent
 * links from root within that snapshot, so a process started after the snapshot is not found.
 */
#include "processtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace ProcessTable {

bool readStat(pid_t pid, char *state, pid_t *parent)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char line[512];
    // One read is enough: the fields wanted come straight after the name, near the start; one byte
    // is kept for the terminator.
    const ssize_t got = ::read(fd, line, sizeof line - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    line[got] = '\0';
    // The name may hold blanks and brackets: the state follows the last ")".
    const char *close = std::strrchr(line, ')');
    // The text after the last ")" must be " S 1234 ...": a blank, the state letter, a blank and
    // the parent, as in "(sh) S 1" giving 'S' and 1.
    if (!close || close[1] != ' ' || !close[2] || close[3] != ' ')
        return false;
    *state = close[2];
    *parent = pid_t(std::strtol(close + 4, nullptr, 10));
    return true;
}

bool hasEnded(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    // No readable stat counts as ended, like a zombie ('Z') or a dead one ('X').
    return !readStat(pid, &state, &parent) || state == 'Z' || state == 'X';
}

std::vector<std::pair<pid_t, pid_t>> descendantsOf(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> all;
    if (DIR *proc = ::opendir("/proc")) {
        while (const dirent *entry = ::readdir(proc)) {
            char *end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            char state = 0;
            pid_t parent = 0;
            // Only all-digit names are processes: "self" and the like fail the end check.
            if (pid > 0 && end && *end == '\0' && readStat(pid_t(pid), &state, &parent))
                all.emplace_back(pid_t(pid), parent);
        }
        ::closedir(proc);
    }
    std::vector<std::pair<pid_t, pid_t>> found;
    // A stack of processes whose children are still to be looked for; each child found is pushed
    // so that its own children follow.
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        for (const auto &process : all) {
            if (process.second == parent) {
                found.push_back(process);
                pending.push_back(process.first);
            }
        }
    }
    return found;
}

} // namespace ProcessTable
