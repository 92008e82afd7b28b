#include "processterminator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <csignal>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
constexpr unsigned long kPollIntervalMs = 20;
// What the kernel appends to /proc/<pid>/exe once the file is gone.
constexpr char kDeletedSuffix[] = " (deleted)";

QByteArray procPath(qint64 pid, const char *entry = nullptr)
{
    QByteArray path = "/proc/" + QByteArray::number(pid);
    if (entry)
        path += '/' + QByteArray(entry);
    return path;
}

// A zombie has ended; only its parent has not collected it yet.
bool hasEnded(qint64 pid)
{
    QFile stat(QString::fromLatin1(procPath(pid, "stat")));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (comm) state ...": comm may hold spaces and parentheses, the
    // state follows the last ")".
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state == 'Z' || state == 'X';
}
#endif

} // namespace

QList<qint64> ProcessTerminator::processesOf(const QString &executablePath)
{
    QList<qint64> pids;
#ifdef Q_OS_LINUX
    // The kernel names an executable by its folder with links resolved and
    // by the file's own name, which is never resolved here.
    const QFileInfo executable(executablePath);
    const QString folder = QFileInfo(executable.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || executable.fileName().isEmpty())
        return pids;
    const QByteArray target = QFile::encodeName(folder + QLatin1Char('/') + executable.fileName());
    const QByteArray deleted = target + kDeletedSuffix;
    struct stat file;
    const bool exists = ::lstat(target.constData(), &file) == 0;
    if (exists && S_ISLNK(file.st_mode))
        return pids;
    const uid_t self = ::geteuid();
    const qint64 ownPid = QCoreApplication::applicationPid();

    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid || pid == ownPid)
            continue;
        // /proc/<pid> belongs to the process's effective user.
        struct stat info;
        if (::stat(procPath(pid).constData(), &info) != 0 || info.st_uid != self)
            continue;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(procPath(pid, "exe").constData(), link, sizeof link);
        if (length <= 0)
            continue;
        const QByteArray running(link, int(length));
        if (running != target && running != deleted)
            continue;
        // stat() follows /proc's link to the very file the process runs, deleted or not.
        struct stat image;
        if (::stat(procPath(pid, "exe").constData(), &image) != 0)
            continue;
        const bool sameFile = running == target && exists && image.st_dev == file.st_dev && image.st_ino == file.st_ino;
        // Not a file whose name merely ends in " (deleted)": that one has links.
        const bool goneFile = running == deleted && image.st_nlink == 0;
        if (sameFile || goneFile)
            pids << pid;
    }
#else
    Q_UNUSED(executablePath);
#endif
    return pids;
}

QList<qint64> ProcessTerminator::terminate(const QString &executablePath, int waitMs)
{
    QList<qint64> asked;
#ifdef Q_OS_LINUX
    const QList<qint64> pids = processesOf(executablePath);
    for (qint64 pid : pids) {
        if (::kill(pid_t(pid), SIGTERM) == 0)
            asked << pid;
    }
    const QDeadlineTimer deadline(waitMs);
    QList<qint64> running = asked;
    while (!running.isEmpty()) {
        running.erase(std::remove_if(running.begin(), running.end(), hasEnded), running.end());
        if (running.isEmpty() || deadline.hasExpired())
            break;
        QThread::msleep(kPollIntervalMs);
    }
#elif defined(Q_OS_WIN)
    QProcess taskkill;
    taskkill.start(QStringLiteral("taskkill"),
                   {QStringLiteral("/im"), QFileInfo(executablePath).fileName()});
    taskkill.waitForFinished(waitMs);
#else
    Q_UNUSED(executablePath);
    Q_UNUSED(waitMs);
#endif
    return asked;
}
