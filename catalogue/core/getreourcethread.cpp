#include "getreourcethread.h"

#include "appglobals.h"
#include "groupedprocess.h"
#include "lazysingleton.h"
#include "platform.h"

namespace {
QAtomicPointer<GetReourceThread> s_runner;
} // namespace

GetReourceThread::GetReourceThread() = default;

GetReourceThread *GetReourceThread::instance()
{
    return lazySingleton(s_runner, [] { return new GetReourceThread; });
}

QString GetReourceThread::runList(const QStringList &arguments)
{
    // Taken from the globals at every run: the runner outlives any one
    // installation directory a test sets up.
    m_program = g_appDirPath + Platform::executableName(QLatin1String(Platform::kRepoTool));
    m_workingDirectory = g_parentDirPath;
    m_arguments = arguments;
    m_output.clear();
    start(QThread::InheritPriority);
    if (isRunning())
        wait();
    return m_output;
}

void GetReourceThread::run()
{
    GroupedProcess process;
    process.setWorkingDirectory(m_workingDirectory);
    // Never read; a full pipe would stall the tool.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(m_program, m_arguments, QIODevice::ReadWrite);
    if (process.waitForStarted(m_limitMs)) {
        process.closeWriteChannel();
        process.waitForFinished(m_limitMs);
    }
    // With its size: the QByteArray overload stops at a NUL byte.
    const QByteArray output = process.readAllStandardOutput();
    m_output = QString::fromLocal8Bit(output.constData(), output.size());
    if (process.state() != QProcess::NotRunning) {
        process.killGroup();
        process.waitForFinished(-1);
    }
}
