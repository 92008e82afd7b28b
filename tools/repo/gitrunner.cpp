#include "gitrunner.h"

#include "consolestream.h"

#include <QProcess>

namespace {

constexpr char kGitProgram[] = "git";

// What `git rev-parse --local-env-vars` lists: each would make git act on
// some other repository than the one named on its command line.
const char *const kRepositoryVariables[] = {
    "GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
    "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_COMMON_DIR", "GIT_NAMESPACE",
    "GIT_PREFIX", "GIT_CONFIG", "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT",
    "GIT_GRAFT_FILE", "GIT_IMPLICIT_WORK_TREE", "GIT_INTERNAL_SUPER_PREFIX",
    "GIT_NO_REPLACE_OBJECTS", "GIT_REPLACE_REF_BASE", "GIT_SHALLOW_FILE",
};

void prepare(QProcess &process, const QProcessEnvironment &environment)
{
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
}

} // namespace

GitRunner::GitRunner(ConsoleStream *console)
    : m_environment(QProcessEnvironment::systemEnvironment())
    , m_console(console)
{
    for (const char *name : kRepositoryVariables)
        m_environment.remove(QLatin1String(name));
    m_environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
}

bool GitRunner::run(const QStringList &arguments)
{
    QProcess process;
    prepare(process, m_environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QLatin1String(kGitProgram), arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        m_errorText = QStringLiteral("git cannot be started: %1").arg(process.errorString());
        return false;
    }
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForReadyRead(-1))
            m_console->write(process.readAll());
        else
            process.waitForFinished(-1); // output closed early: wait for the end itself
    }
    m_console->write(process.readAll());
    m_errorText.clear();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool GitRunner::capture(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    prepare(process, m_environment);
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
