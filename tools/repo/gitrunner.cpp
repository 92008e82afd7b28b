#include "gitrunner.h"

#include "consolestream.h"
#include "parentdeath.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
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
#ifdef SYS_pidfd_open
        m_ended = int(::syscall(SYS_pidfd_open, pid, 0));
#endif
        return true;
    }

    // Hands what git writes to consume (false for output, true for errors)
    // until git has ended: output its children still write after that is
    // not waited for. True when git exited normally with code 0.
    bool finish(const std::function<void(bool, const QByteArray &)> &consume)
    {
        QByteArray buffer(kReadChunk, Qt::Uninitialized);
        // False when nothing is to be read now (the pipe is empty or closed).
        const auto readFrom = [&](int *fd, bool isErrors) {
            const ssize_t got = ::read(*fd, buffer.data(), size_t(buffer.size()));
            if (got > 0) {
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
        bool ended = false;
        while (!ended && (m_output >= 0 || m_errors >= 0)) {
            pollfd watched[3];
            nfds_t count = 0;
            for (int fd : {m_output, m_errors, m_ended}) {
                if (fd >= 0)
                    watched[count++] = pollfd{fd, POLLIN, 0};
            }
            if (::poll(watched, count, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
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
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
{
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

bool GitRunner::run(const QStringList &arguments)
{
    GitChild git;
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
    const bool succeeded = git.finish([&](bool, const QByteArray &chunk) {
        m_console->write(chunk);
        scan(chunk);
    });
    scan(QByteArray(1, '\n'));
    return succeeded;
}

bool GitRunner::capture(const QStringList &arguments, QByteArray *output)
{
    GitChild git;
    if (!git.start(m_program, arguments, m_environmentPointers.data(), true, &m_errorText))
        return false;
    output->clear();
    QByteArray errors;
    const bool succeeded = git.finish([&](bool isErrors, const QByteArray &chunk) {
        (isErrors ? errors : *output) += chunk;
    });
    m_errorText = QString::fromUtf8(errors).trimmed();
    return succeeded;
}
