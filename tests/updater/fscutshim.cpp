// A preload library (LD_PRELOAD) for tests that cut a program off at exact
// points of its work. It counts the calls by which the program changes names
// in the file system (creating a file; making, renaming, linking or removing
// a file or folder) and can kill or stop the program on entry to one of them,
// before the call has done anything.
//
// Environment, read when the library is loaded and then removed, so that
// the programs the process starts run without it:
//   KORVAN_FSCUT_TRACE=<file>    appends "<n> <call> <path> [<path>]" for each
//                                counted call (the second path: a rename's or
//                                link's destination)
//   KORVAN_FSCUT_KILL_AT=<n>     SIGKILL on entry to the n-th counted call,
//                                counted from 1
//   KORVAN_FSCUT_STOP_AT=<call>:<suffix>
//                                SIGSTOP on entry to the first call of that
//                                kind one of whose paths ends in suffix (a
//                                name relative to a folder descriptor is
//                                matched as it is passed); the program goes
//                                on with SIGCONT. Kinds: the
//                                counted ones (create, mkdir, rename, link,
//                                symlink, unlink, rmdir) and "open" (any
//                                open, counted or not).
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <initializer_list>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_traceFd = -1;
long g_killAt = 0;
char g_stopKind[32];
char g_stopSuffix[1024];
bool g_stopped = false;
std::atomic<long> g_count{0};

template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool endsWith(const char *path, const char *suffix)
{
    if (!path)
        return false;
    const size_t length = std::strlen(path);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(path + length - suffixLength, suffix) == 0;
}

void stopIfAsked(const char *kind, const char *path, const char *second = nullptr)
{
    if (!g_stopped && g_stopKind[0] && std::strcmp(kind, g_stopKind) == 0
        && (endsWith(path, g_stopSuffix) || endsWith(second, g_stopSuffix))) {
        g_stopped = true;
        raise(SIGSTOP);
    }
}

// On entry to a call that changes a name.
void entering(const char *kind, const char *path, const char *second = nullptr)
{
    const long n = ++g_count;
    if (g_traceFd >= 0) {
        char line[4200];
        const int length = std::snprintf(line, sizeof line, "%ld %s %s%s%s\n", n, kind, path ? path : "",
                                         second ? " " : "", second ? second : "");
        if (length > 0)
            (void)!write(g_traceFd, line, size_t(length) < sizeof line ? size_t(length) : sizeof line - 1);
    }
    if (g_killAt > 0 && n == g_killAt)
        kill(getpid(), SIGKILL);
    stopIfAsked(kind, path, second);
}

void opening(const char *path, int flags)
{
    if (flags & O_CREAT)
        entering("create", path);
    stopIfAsked("open", path);
}

__attribute__((constructor)) void setUp()
{
    if (const char *trace = getenv("KORVAN_FSCUT_TRACE")) {
        using Open = int (*)(const char *, int, ...);
        g_traceFd = next<Open>("open")(trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }
    if (const char *killAt = getenv("KORVAN_FSCUT_KILL_AT"))
        g_killAt = std::strtol(killAt, nullptr, 10);
    if (const char *stopAt = getenv("KORVAN_FSCUT_STOP_AT")) {
        const char *colon = std::strchr(stopAt, ':');
        if (colon && size_t(colon - stopAt) < sizeof g_stopKind) {
            std::memcpy(g_stopKind, stopAt, size_t(colon - stopAt));
            std::snprintf(g_stopSuffix, sizeof g_stopSuffix, "%s", colon + 1);
        }
    }
    for (const char *name : {"LD_PRELOAD", "KORVAN_FSCUT_TRACE", "KORVAN_FSCUT_KILL_AT", "KORVAN_FSCUT_STOP_AT"})
        unsetenv(name);
}

mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

#define KORVAN_FSCUT_OPEN(name)                                                                            \
    int name(const char *path, int flags, ...)                                                             \
    {                                                                                                      \
        va_list arguments;                                                                                 \
        va_start(arguments, flags);                                                                        \
        const mode_t mode = modeArgument(flags, arguments);                                                \
        va_end(arguments);                                                                                 \
        opening(path, flags);                                                                              \
        return next<int (*)(const char *, int, ...)>(#name)(path, flags, mode);                            \
    }
#define KORVAN_FSCUT_OPENAT(name)                                                                          \
    int name(int dirFd, const char *path, int flags, ...)                                                  \
    {                                                                                                      \
        va_list arguments;                                                                                 \
        va_start(arguments, flags);                                                                        \
        const mode_t mode = modeArgument(flags, arguments);                                                \
        va_end(arguments);                                                                                 \
        opening(path, flags);                                                                              \
        return next<int (*)(int, const char *, int, ...)>(#name)(dirFd, path, flags, mode);                \
    }

KORVAN_FSCUT_OPEN(open)
KORVAN_FSCUT_OPEN(open64)
KORVAN_FSCUT_OPENAT(openat)
KORVAN_FSCUT_OPENAT(openat64)

// The calls of one shape: a path and a mode, one path, two paths.
#define KORVAN_FSCUT_PATH_MODE(name, kind)                                                                 \
    int name(const char *path, mode_t mode)                                                                \
    {                                                                                                      \
        entering(kind, path);                                                                              \
        return next<int (*)(const char *, mode_t)>(#name)(path, mode);                                     \
    }
#define KORVAN_FSCUT_PATH(name, kind)                                                                      \
    int name(const char *path)                                                                             \
    {                                                                                                      \
        entering(kind, path);                                                                              \
        return next<int (*)(const char *)>(#name)(path);                                                   \
    }
#define KORVAN_FSCUT_TWO_PATHS(name, kind)                                                                 \
    int name(const char *from, const char *to)                                                             \
    {                                                                                                      \
        entering(kind, from, to);                                                                          \
        return next<int (*)(const char *, const char *)>(#name)(from, to);                                 \
    }

KORVAN_FSCUT_PATH_MODE(creat, "create")
KORVAN_FSCUT_PATH_MODE(creat64, "create")
KORVAN_FSCUT_PATH_MODE(mkdir, "mkdir")
KORVAN_FSCUT_PATH(unlink, "unlink")
KORVAN_FSCUT_PATH(rmdir, "rmdir")
KORVAN_FSCUT_TWO_PATHS(rename, "rename")
KORVAN_FSCUT_TWO_PATHS(link, "link")

int mkdirat(int dirFd, const char *path, mode_t mode)
{
    entering("mkdir", path);
    return next<int (*)(int, const char *, mode_t)>("mkdirat")(dirFd, path, mode);
}

int renameat(int fromFd, const char *from, int toFd, const char *to)
{
    entering("rename", from, to);
    return next<int (*)(int, const char *, int, const char *)>("renameat")(fromFd, from, toFd, to);
}

int renameat2(int fromFd, const char *from, int toFd, const char *to, unsigned int flags)
{
    entering("rename", from, to);
    return next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(fromFd, from, toFd, to,
                                                                                         flags);
}

int linkat(int fromFd, const char *from, int toFd, const char *to, int flags)
{
    entering("link", from, to);
    return next<int (*)(int, const char *, int, const char *, int)>("linkat")(fromFd, from, toFd, to, flags);
}

int symlink(const char *target, const char *path)
{
    entering("symlink", path);
    return next<int (*)(const char *, const char *)>("symlink")(target, path);
}

int symlinkat(const char *target, int dirFd, const char *path)
{
    entering("symlink", path);
    return next<int (*)(const char *, int, const char *)>("symlinkat")(target, dirFd, path);
}

int unlinkat(int dirFd, const char *path, int flags)
{
    entering((flags & AT_REMOVEDIR) ? "rmdir" : "unlink", path);
    return next<int (*)(int, const char *, int)>("unlinkat")(dirFd, path, flags);
}

} // extern "C"
