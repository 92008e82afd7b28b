// A preload library (LD_PRELOAD) that makes the folder named in
// KORVAN_FIXEDMODES_ROOT behave, for permissions, like a file system that
// keeps none (exFAT, FAT): below it every change of mode succeeds and
// changes nothing, and every folder made there gets mode 0777. Elsewhere
// every call goes through untouched.
//
// The variable is read at every call, so a test may set and clear it while
// it runs; the library passes on to the programs a test starts with it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template<typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isBelow(const char *path, const char *root)
{
    const size_t length = std::strlen(root);
    return std::strncmp(path, root, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

// The absolute path of path (relative to dirFd), as far as the folder it
// lies in can be resolved; empty when it cannot.
bool absolutePath(int dirFd, const char *path, char *out, size_t size)
{
    char base[PATH_MAX];
    if (path && path[0] == '/') {
        std::snprintf(out, size, "%s", path);
        return true;
    }
    if (dirFd == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            return false;
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
        const ssize_t got = readlink(link, base, sizeof base - 1);
        if (got <= 0)
            return false;
        base[got] = '\0';
    }
    if (!path || !path[0])
        std::snprintf(out, size, "%s", base);
    else
        std::snprintf(out, size, "%s/%s", base, path);
    return true;
}

bool fixed(int dirFd, const char *path)
{
    const int saved = errno;
    const char *root = getenv("KORVAN_FIXEDMODES_ROOT");
    char absolute[PATH_MAX * 2];
    const bool below = root && root[0] && absolutePath(dirFd, path, absolute, sizeof absolute)
                       && isBelow(absolute, root);
    errno = saved;
    return below;
}

} // namespace

extern "C" {

int chmod(const char *path, mode_t mode)
{
    if (fixed(AT_FDCWD, path))
        return 0;
    return next<int (*)(const char *, mode_t)>("chmod")(path, mode);
}

int fchmod(int fd, mode_t mode)
{
    if (fixed(fd, nullptr))
        return 0;
    return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fchmodat(int dirFd, const char *path, mode_t mode, int flags)
{
    if (fixed(dirFd, path))
        return 0;
    return next<int (*)(int, const char *, mode_t, int)>("fchmodat")(dirFd, path, mode, flags);
}

int mkdir(const char *path, mode_t mode)
{
    const int made = next<int (*)(const char *, mode_t)>("mkdir")(path, mode);
    if (made == 0 && fixed(AT_FDCWD, path))
        next<int (*)(const char *, mode_t)>("chmod")(path, 0777);
    return made;
}

int mkdirat(int dirFd, const char *path, mode_t mode)
{
    const int made = next<int (*)(int, const char *, mode_t)>("mkdirat")(dirFd, path, mode);
    if (made == 0 && fixed(dirFd, path))
        next<int (*)(int, const char *, mode_t, int)>("fchmodat")(dirFd, path, 0777, 0);
    return made;
}

} // extern "C"
