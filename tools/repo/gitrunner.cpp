#include "gitrunner.h"

#include "consolestream.h"
#include "parentdeath.h"

#include <QProcess>

#include <csignal>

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

// git ends with the tool: when the tool is killed (its parent-death signal
// when the program that started it dies, or the program ending its process
// group), a git left running would go on writing the git directory that the
// next run takes over. SIGTERM lets git remove its own lock files.
class GitProcess : public QProcess
{
public:
    explicit GitProcess(const QProcessEnvironment &environment)
        : m_tool(ParentDeath::currentProcessId())
    {
        setProcessEnvironment(environment);
        setStandardInputFile(QProcess::nullDevice());
    }

protected:
    void setupChildProcess() override
    {
        // Runs in the child between fork and exec.
        if (!ParentDeath::tieChildToParent(m_tool, SIGTERM))
            ::_exit(127);
    }

private:
    const qint64 m_tool;
};

} // namespace

GitRunner::GitRunner(ConsoleStream *console)
    : m_environment(QProcessEnvironment::systemEnvironment())
    , m_console(console)
{
    for (const char *name : kRepositoryVariables)
        m_environment.remove(QLatin1String(name));
    m_environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    m_environment.insert(QStringLiteral("GIT_ALLOW_PROTOCOL"), QLatin1String(kAllowedProtocols));
}

bool GitRunner::run(const QStringList &arguments)
{
    GitProcess process(m_environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QLatin1String(kGitProgram), arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        m_errorText = QStringLiteral("git cannot be started: %1").arg(process.errorString());
        return false;
    }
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
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(-1)) {
            const QByteArray chunk = process.readAll();
            m_console->write(chunk);
            scan(chunk);
        } else {
            process.waitForFinished(-1); // output closed early: wait for the end itself
        }
    }
    const QByteArray rest = process.readAll();
    m_console->write(rest);
    scan(rest + '\n');
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool GitRunner::capture(const QStringList &arguments, QByteArray *output)
{
    GitProcess process(m_environment);
    process.start(QLatin1String(kGitProgram), arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        m_errorText = QStringLiteral("git cannot be started: %1").arg(process.errorString());
        return false;
    }
    process.waitForFinished(-1);
    *output = process.readAllStandardOutput();
    m_errorText = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
