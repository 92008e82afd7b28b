#include "gitrunner.h"

#include "consolestream.h"
#include "parentdeath.h"
#include "processtable.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kGitProgram[] = "git";
// Output kept while looking for the end of a line.
constexpr int kMaxPartialLine = 64 * 1024;

// What `git rev-parse --local-env-vars` lists: each would make git act on
// some other repository than the one named on its command line.
const char *const kRepositoryVariables[] = {
    "GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
    "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_COMMON_DIR", "GIT_NAMESPACE",
    "GIT_PREFIX", "GIT_CONFIG", "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT",
    "GIT_GRAFT_FILE", "GIT_IMPLICIT_WORK_TREE", "GIT_INTERNAL_SUPER_PREFIX",
    "GIT_NO_REPLACE_OBJECTS", "GIT_REPLACE_REF_BASE", "GIT_SHALLOW_FILE",
};

// The transports a manifest's address may name. Set in git's environment it
// overrides every protocol.allow setting, so no user or system configuration
// can let an address such as "ext::sh -c ..." run a command.
constexpr char kAllowedProtocols[] = "file:git:http:https:ssh";

// The lines of git's output that say why it failed.
bool isFailureLine(const QByteArray &line)
{
    return line.startsWith("fatal: ") || line.startsWith("error: ");
}

using Clock = std::chrono::steady_clock;

// How long git and the processes below it have to end after SIGTERM (and
// again after SIGKILL) when the tool gives a stalled git up.
constexpr std::chrono::milliseconds kEndGrace(3000);
// How often the end of a process that is not the tool's child is looked at.
constexpr int kEndPollMs = 50;

// A process the tool ends, by a pidfd where the kernel has them, so that a
// signal never reaches a process that took over the id of one that ended.
struct TreeProcess
{
    pid_t pid = -1;
    int pidfd = -1;
};

int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid)
    errno = ENOSYS;
    return -1;
#endif
}

void sendSignal(const TreeProcess &process, int signal)
{
#ifdef SYS_pidfd_send_signal
    if (process.pidfd >= 0 && ::syscall(SYS_pidfd_send_signal, process.pidfd, signal, nullptr, 0) == 0)
        return;
    if (process.pidfd >= 0)
        return; // it has ended
#endif
    ::kill(process.pid, signal);
}

bool hasEnded(const TreeProcess &process)
{
    if (process.pidfd >= 0) {
        pollfd watched{process.pidfd, POLLIN, 0};
        return ::poll(&watched, 1, 0) > 0;
    }
    return ProcessTable::hasEnded(process.pid);
}

// Waits until every process has ended, at most until deadline; true when
// they all have.
bool waitForEnds(const std::vector<TreeProcess> &processes, Clock::time_point deadline)
{
    for (;;) {
        if (std::all_of(processes.begin(), processes.end(), hasEnded))
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        std::vector<pollfd> watched;
        for (const TreeProcess &process : processes) {
            if (process.pidfd >= 0)
                watched.push_back(pollfd{process.pidfd, POLLIN, 0});
        }
        // A process without a pidfd is looked at again after a short while.
        ::poll(watched.data(), nfds_t(watched.size()), int(std::min<qint64>(left, kEndPollMs)));
    }
}

// Ends git (root, the tool's child, not yet reaped) and every process below
// it: SIGTERM first, which lets git remove its lock files, then SIGKILL for
// whatever is still there after the grace. The processes below are found
// before anything is signalled: once git has ended they belong to init.
void endProcessTree(pid_t root)
{
    std::vector<TreeProcess> tree{TreeProcess{root, openPidfd(root)}};
    for (const auto &[pid, parent] : ProcessTable::descendantsOf(root)) {
        TreeProcess process{pid, openPidfd(pid)};
        // The id may have passed to another process since it was read.
        char state = 0;
        pid_t parentNow = 0;
        if (process.pidfd >= 0 && (!ProcessTable::readStat(pid, &state, &parentNow) || parentNow != parent)) {
            ::close(process.pidfd);
            continue;
        }
        if (process.pidfd < 0 && errno == ESRCH)
            continue; // ended already
        tree.push_back(process);
    }
    for (const TreeProcess &process : tree)
        sendSignal(process, SIGTERM);
    if (!waitForEnds(tree, Clock::now() + kEndGrace)) {
        for (const TreeProcess &process : tree) {
            if (!hasEnded(process))
                sendSignal(process, SIGKILL);
        }
        waitForEnds(tree, Clock::now() + kEndGrace);
    }
    for (const TreeProcess &process : tree) {
        if (process.pidfd >= 0)
            ::close(process.pidfd);
    }
}

// How a git run ended.
struct Ending
{
    bool succeeded = false; // exited normally with code 0
    bool stalled = false;   // ended by the tool: nothing came for the stall limit
    int signal = 0;         // the signal that ended git; 0 when it exited
};

// What a child of vfork needs, all of it prepared before: between vfork and
// execve the child runs on the tool's memory and makes system calls only.
struct ChildSetup
{
    const char *program = nullptr;
    char *const *arguments = nullptr;
    char *const *environment = nullptr;
    int input = -1;
    int output = -1;
    int errors = -1;
    qint64 tool = 0;
    sigset_t mask; // the tool's signal mask, for git
    volatile int error = 0; // set by the child when it cannot exec git
};

[[noreturn]] void execChild(ChildSetup *setup)
{
    // The tool's handlers are its own; SIGPIPE, which the tool may ignore,
    // is git's to have as usual.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action;
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_DFL
            && (action.sa_handler != SIG_IGN || signal == SIGPIPE)) {
            action.sa_handler = SIG_DFL;
            action.sa_flags = 0;
            ::sigaction(signal, &action, nullptr);
        }
    }
    if (::dup2(setup->input, STDIN_FILENO) < 0 || ::dup2(setup->output, STDOUT_FILENO) < 0
        || ::dup2(setup->errors, STDERR_FILENO) < 0) {
        setup->error = errno;
        ::_exit(127);
    }
    if (!ParentDeath::tieChildToParent(setup->tool, SIGTERM))
        ::_exit(127);
    pthread_sigmask(SIG_SETMASK, &setup->mask, nullptr);
    ::execve(setup->program, setup->arguments, setup->environment);
    setup->error = errno;
    ::_exit(127);
}

pid_t vforkChild(ChildSetup *setup)
{
    const pid_t pid = ::vfork();
    if (pid == 0)
        execChild(setup);
    return pid;
}

// How git runs: started with vfork, which lends the child the tool's memory
// until it execs, so nothing of the tool's pages is copied or later
// copied-on-write (a fork of a process with Qt mapped costs milliseconds,
// a noticeable part of a one-file sync); its output read from pipes until
// it ends.
class GitChild
{
public:
    GitChild() = default;
    GitChild(const GitChild &) = delete;
    GitChild &operator=(const GitChild &) = delete;
    ~GitChild()
    {
        for (int fd : {m_output, m_errors, m_ended})
            closeFd(fd);
        if (m_pid > 0)
            waitForEnd();
    }

    // Standard input is the null device; standard error goes to output
    // unless separateErrors. False with *error ("git cannot be started: ...")
    // when git did not start.
    bool start(const QByteArray &program, const QStringList &arguments, char *const *environment,
               bool separateErrors, QString *error)
    {
        std::vector<QByteArray> encoded;
        encoded.reserve(size_t(arguments.size()));
        for (const QString &argument : arguments)
            encoded.push_back(QFile::encodeName(argument));
        std::vector<char *> argv{const_cast<char *>(program.constData())};
        for (QByteArray &argument : encoded)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        int output[2] = {-1, -1};
        int errors[2] = {-1, -1};
        const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (input < 0 || ::pipe2(output, O_CLOEXEC) != 0 || (separateErrors && ::pipe2(errors, O_CLOEXEC) != 0)) {
            *error = cannotStart(errno);
            for (int fd : {input, output[0], output[1], errors[0], errors[1]})
                closeFd(fd);
            return false;
        }
        ChildSetup setup;
        setup.program = program.constData();
        setup.arguments = argv.data();
        setup.environment = environment;
        setup.input = input;
        setup.output = output[1];
        setup.errors = separateErrors ? errors[1] : output[1];
        setup.tool = ParentDeath::currentProcessId();
        // No handler of the tool's may run in the child while it shares the
        // tool's memory: every signal waits until the child has its own
        // dispositions.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &setup.mask);
        const pid_t pid = vforkChild(&setup);
        const int forkError = errno;
        pthread_sigmask(SIG_SETMASK, &setup.mask, nullptr);
        for (int fd : {input, output[1], errors[1]})
            closeFd(fd);
        m_output = output[0];
        m_errors = errors[0];
        m_pid = pid;
        if (pid < 0 || setup.error != 0) {
            *error = cannotStart(pid < 0 ? forkError : setup.error);
            return false;
        }
        m_ended = openPidfd(pid);
        return true;
    }

    // Hands what git writes to consume (false for output, true for errors)
    // until git has ended: output its children still write after that is
    // not waited for. With a stall limit (stallMs > 0), git and the
    // processes below it are ended when none of them has written anything
    // for that long.
    Ending finish(const std::function<void(bool, const QByteArray &)> &consume, int stallMs)
    {
        QByteArray buffer(kReadChunk, Qt::Uninitialized);
        const auto stallLimit = std::chrono::milliseconds(stallMs);
        Clock::time_point lastSign = Clock::now();
        // False when nothing is to be read now (the pipe is empty or closed).
        const auto readFrom = [&](int *fd, bool isErrors) {
            const ssize_t got = ::read(*fd, buffer.data(), size_t(buffer.size()));
            if (got > 0) {
                lastSign = Clock::now();
                consume(isErrors, QByteArray(buffer.constData(), int(got)));
                return true;
            }
            if (got < 0 && errno == EINTR)
                return true;
            if (got == 0 || errno != EAGAIN) {
                closeFd(*fd);
                *fd = -1;
            }
            return false;
        };
        Ending ending;
        bool ended = false;
        while (!ended && (m_output >= 0 || m_errors >= 0)) {
            pollfd watched[3];
            nfds_t count = 0;
            for (int fd : {m_output, m_errors, m_ended}) {
                if (fd >= 0)
                    watched[count++] = pollfd{fd, POLLIN, 0};
            }
            int timeout = -1;
            if (stallMs > 0 && !ending.stalled) {
                const auto left = stallLimit - (Clock::now() - lastSign);
                timeout = int(std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
            }
            const int ready = ::poll(watched, count, timeout);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (ready == 0) {
                if (Clock::now() - lastSign >= stallLimit) {
                    ending.stalled = true;
                    endProcessTree(m_pid);
                }
                continue;
            }
            for (nfds_t i = 0; i < count; ++i) {
                if (!watched[i].revents)
                    continue;
                if (watched[i].fd == m_output)
                    readFrom(&m_output, false);
                else if (watched[i].fd == m_errors)
                    readFrom(&m_errors, true);
                else
                    ended = true;
            }
        }
        // What is in the pipes when git ended is still its output.
        for (auto [fd, isErrors] : {std::pair{&m_output, false}, std::pair{&m_errors, true}}) {
            if (*fd >= 0 && ::fcntl(*fd, F_SETFL, O_NONBLOCK) == 0) {
                while (readFrom(fd, isErrors)) {
                }
            }
        }
        const int status = waitForEnd();
        ending.succeeded = !ending.stalled && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return ending;
    }

private:
    static constexpr int kReadChunk = 64 * 1024;

    static QString cannotStart(int errorNumber)
    {
        return QStringLiteral("git cannot be started: %1").arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }

    static void closeFd(int fd)
    {
        if (fd >= 0)
            ::close(fd);
    }

    int waitForEnd()
    {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    int m_errors = -1;
    int m_ended = -1; // readable once git has ended (-1: not known, the pipes tell)
};

} // namespace

GitRunner::GitRunner(ConsoleStream *console)
    : m_program(QFile::encodeName(QStandardPaths::findExecutable(QLatin1String(kGitProgram))))
    , m_console(console)
    , m_stallSeconds(kDefaultStallSeconds)
{
    bool ok = false;
    const int stallSeconds = qEnvironmentVariableIntValue(kStallLimitVariable, &ok);
    if (ok && stallSeconds >= 1 && stallSeconds <= kMaxStallSeconds)
        m_stallSeconds = stallSeconds;

    // The tool's environment as it stands, byte for byte, less the
    // repository variables and with the two settings below.
    const QByteArray prompt = QByteArray("GIT_TERMINAL_PROMPT=0");
    const QByteArray protocols = QByteArray("GIT_ALLOW_PROTOCOL=") + kAllowedProtocols;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray variable(*entry);
        const QByteArray name = variable.left(variable.indexOf('='));
        const auto named = [&name](const char *other) { return name == other; };
        if (std::none_of(std::begin(kRepositoryVariables), std::end(kRepositoryVariables), named)
            && name != "GIT_TERMINAL_PROMPT" && name != "GIT_ALLOW_PROTOCOL")
            m_environment.push_back(variable);
    }
    m_environment.push_back(prompt);
    m_environment.push_back(protocols);
    for (QByteArray &variable : m_environment)
        m_environmentPointers.push_back(variable.data());
    m_environmentPointers.push_back(nullptr);
}

qint64 GitRunner::fileSizeLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return qint64(limit.rlim_cur);
}

QString GitRunner::fileSizeLimitReason(qint64 limit)
{
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    if (limit < 0)
        return tooLarge;
    return QStringLiteral("%1 (the file size limit, %2 bytes, was reached)").arg(tooLarge).arg(limit);
}

int GitRunner::stallMs(Talk talk) const
{
    return talk == Talk::Server ? m_stallSeconds * 1000 : 0;
}

bool GitRunner::failed(bool stalled, int signal)
{
    m_stalled = stalled;
    m_endSignal = signal;
    if (stalled)
        m_errorText = QStringLiteral("the server stopped answering: nothing came from it for %1 seconds")
                          .arg(m_stallSeconds);
    else if (signal == SIGXFSZ)
        m_errorText = fileSizeLimitReason(fileSizeLimit());
    return false;
}

bool GitRunner::run(const QStringList &arguments, Talk talk)
{
    GitChild git;
    m_stalled = false;
    m_endSignal = 0;
    if (!git.start(m_program, arguments, m_environmentPointers.data(), false, &m_errorText))
        return false;
    m_errorText.clear();
    QByteArray partial; // the last line so far, for the failure line
    const auto scan = [&](const QByteArray &chunk) {
        partial += chunk;
        for (int end; (end = partial.indexOf('\n')) >= 0; partial.remove(0, end + 1)) {
            // Of a line rewritten in place only its last state counts.
            const QByteArray line = partial.left(end).trimmed();
            const QByteArray last = line.mid(line.lastIndexOf('\r') + 1);
            if (isFailureLine(last))
                m_errorText = QString::fromUtf8(last);
        }
        if (partial.size() > kMaxPartialLine)
            partial.clear(); // a progress line without end: no failure line
    };
    const Ending ending = git.finish(
        [&](bool, const QByteArray &chunk) {
            m_console->write(chunk);
            scan(chunk);
        },
        stallMs(talk));
    scan(QByteArray(1, '\n'));
    return ending.succeeded || failed(ending.stalled, ending.signal);
}

bool GitRunner::capture(const QStringList &arguments, QByteArray *output, Talk talk)
{
    GitChild git;
    m_stalled = false;
    m_endSignal = 0;
    if (!git.start(m_program, arguments, m_environmentPointers.data(), true, &m_errorText))
        return false;
    output->clear();
    QByteArray errors;
    const Ending ending = git.finish(
        [&](bool isErrors, const QByteArray &chunk) { (isErrors ? errors : *output) += chunk; }, stallMs(talk));
    m_errorText = QString::fromUtf8(errors).trimmed();
    return ending.succeeded || failed(ending.stalled, ending.signal);
}
