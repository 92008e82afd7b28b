/*
 * Runs the repository tool as a child process on this QThread's worker, one command at a time, and
 * passes its output to the GUI thread through one of two signals, chosen by the command's mode. A
 * request made on the GUI thread either starts the worker at once or is queued while m_running is
 * set. The finished slot joins the worker and then starts the next queued request. Each run waits
 * out a pause that can be stopped, starts the tool and forwards its decoded output in polling
 * steps. Every run ends with exactly one result text. requestStop either ends the pause or kills
 * the tool's process group.
 */
#include "qtrepocmd.h"

#include "appglobals.h"
#include "groupedprocess.h"
#include "platform.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTextCodec>

#include <memory>

namespace {

// How long the worker waits for the tool to start. After that the command ends as a failure, and a
// tool that is still starting is killed.
constexpr int kStartTimeoutMs = 30000;
// How often the worker looks at the stop request while the tool is quiet.
constexpr int kPollMs = 100;

const char kStartText[] = "开始下载：[%1]\n";
const char kConfigErrorText[] = "当前资源配置错误，请重试！\n";
const char kManifestSuccess[] = "资料已同步完成! ";
const char kManifestFailure[] = "资料同步出错[%1]！请关闭当前对话框继续! ";
const char kManifestElapsed[] = " 总共用时 %1 秒\n";
const char kDownloadSuccess[] = "资料已同步完成！";
const char kDownloadFailure[] = "资料同步出错[%1]！";
const char kDownloadElapsed[] = " 总共用时 %1 秒";

} // namespace

QtRepoCmd::QtRepoCmd(QObject *parent)
    : QThread(parent)
    , m_program(g_appDirPath + Platform::executableName(QLatin1String(Platform::kRepoTool)))
    , m_workingDirectory(g_parentDirPath)
{
    // The QThread object lives on the creating thread, so finished, which the worker emits,
    // reaches this slot queued on that thread. It arrives after every result signal the run
    // emitted before it.
    connect(this, &QThread::finished, this, &QtRepoCmd::SltThreadFinished);
}

QtRepoCmd::~QtRepoCmd()
{
    m_pending.clear();
    // The stop either cuts the pause short or kills the running tool's group, so wait() does not
    // have to last out the whole command.
    requestStop();
    wait();
    delete m_process;
}

QStringList QtRepoCmd::downloadArguments(const QString &projectName)
{
    return {QStringLiteral("sync"), QStringLiteral("--detach"), QStringLiteral("--force-sync"),
            QStringLiteral("--no-repo-verify"), QStringLiteral("--no-clone-bundle"), projectName};
}

void QtRepoCmd::setArguments(QStringList argus)
{
    request({RepoCmdManifest, argus, QString()});
}

void QtRepoCmd::downloadGroup(QString group)
{
    // Receivers on the GUI thread get this error directly. It can therefore arrive before the
    // stopped command's own failure result, which comes queued from the worker.
    if (group.isEmpty()) {
        if (m_running)
            requestStop();
        emit signalDownloadResult(QString::fromUtf8(kConfigErrorText), RepoResultConfigError);
        return;
    }
    request({RepoCmdDownload, QStringList(), group});
}

void QtRepoCmd::request(const Request &request)
{
    // m_running stays true until SltThreadFinished has joined the worker. A request made from a
    // slot that receives a result is therefore held, not started on a thread that has not yet
    // ended.
    if (m_running)
        m_pending.enqueue(request);
    else
        startRequest(request);
}

void QtRepoCmd::startRequest(const Request &request)
{
    // The worker is joined, so it reads these only after start() below.
    m_stopRequested = false;
    // Only the field that belongs to the request's mode is replaced. The other field keeps the
    // previous command's value, and run does not read it in this mode.
    m_mode = request.mode;
    if (request.mode == RepoCmdManifest)
        m_arguments = request.arguments;
    else
        m_group = request.group;
    m_running = true;
    start(QThread::InheritPriority);
}

void QtRepoCmd::SltThreadFinished()
{
    // finished is emitted from the worker just before it ends; join it so
    // the next start() cannot meet a thread that is still winding down.
    wait();
    // Held requests start one after another, each from the finished slot of the one before, so
    // they run in the order they were made.
    m_running = false;
    if (!m_pending.isEmpty())
        startRequest(m_pending.dequeue());
}

void QtRepoCmd::requestStop()
{
    // The flag is set and the wake sent under the mutex that the pause waits with. A stop
    // therefore cannot fall between the worker's check of the flag and its wait and be missed.
    QMutexLocker locker(&m_pauseMutex);
    m_stopRequested = true;
    m_pauseWake.wakeAll();
}

bool QtRepoCmd::pauseBeforeStart()
{
    QMutexLocker locker(&m_pauseMutex);
    // The deadline is fixed before the loop, so a wake that is not a stop waits only for the time
    // left, never for a fresh full pause.
    const QDeadlineTimer deadline(m_pauseMs);
    while (!m_stopRequested) {
        if (!m_pauseWake.wait(&m_pauseMutex, deadline))
            break;
    }
    // Returns false when a stop was requested before or during the pause. The run then starts no
    // tool and reports a failure.
    return !m_stopRequested;
}

void QtRepoCmd::report(const QString &text, int state)
{
    if (m_mode == RepoCmdManifest)
        emit signalReadData(text, state);
    else
        emit signalDownloadResult(text, state);
}

QString QtRepoCmd::resultText(bool success) const
{
    // Seconds with three decimals, taken from the timer that starts after the pause, so the pause
    // is not counted. For example, 2345 ms gives 2.345.
    const QString seconds = QStringLiteral("%1").arg(m_timer.elapsed() / 1000.0, 0, 'f', 3);
    const bool manifest = m_mode == RepoCmdManifest;
    QString message;
    if (success)
        message = QString::fromUtf8(manifest ? kManifestSuccess : kDownloadSuccess);
    else
        message = QString::fromUtf8(manifest ? kManifestFailure : kDownloadFailure).arg(m_exitCode);
    return message + QString::fromUtf8(manifest ? kManifestElapsed : kDownloadElapsed).arg(seconds);
}

void QtRepoCmd::run()
{
    if (!m_process) {
        // Made here so it belongs to this thread; reused by every run.
        m_process = new GroupedProcess;
        m_process->setReadChannel(QProcess::StandardOutput);
        // Standard error is merged into standard output, so receivers see both streams in one
        // sequence and only one channel has to be read.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setWorkingDirectory(m_workingDirectory);
    }

    // A stopped pause still falls through to the reporting below. A download reports its start
    // line, and every command reports a failure result, so receivers get one result for each
    // command.
    const bool go = pauseBeforeStart();
    m_timer.start();
    if (m_mode == RepoCmdDownload)
        report(QString::fromUtf8(kStartText).arg(m_group), RepoResultOutput);

    bool success = false;
    if (go) {
        m_process->start(m_program, m_mode == RepoCmdDownload ? downloadArguments(m_group) : m_arguments,
                         QIODevice::ReadOnly);
        if (m_process->waitForStarted(kStartTimeoutMs)) {
            // One decoder per command: a character split between two
            // chunks is held back until its last byte has arrived.
            const std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForName("UTF-8")->makeDecoder());
            const auto passOn = [&]() {
                const QString text = decoder->toUnicode(m_process->readAll());
                if (!text.isEmpty())
                    report(text, RepoResultOutput);
            };
            // killed keeps the group from being killed again on every poll while it winds down.
            // The loop keeps reading until the process has ended, so output written before the
            // kill is still passed on.
            bool killed = false;
            while (m_process->state() != QProcess::NotRunning) {
                if (m_stopRequested && !killed) {
                    m_process->killGroup();
                    killed = true;
                }
                // When nothing arrives within a poll, waitForFinished bounds the wait once more. A
                // tool that has closed its output but keeps running then does not make the loop
                // spin without pause.
                if (!m_process->waitForReadyRead(kPollMs) && m_process->state() != QProcess::NotRunning
                    && m_process->bytesAvailable() == 0)
                    m_process->waitForFinished(kPollMs); // quiet, or its output closed early
                if (m_process->bytesAvailable() > 0)
                    passOn();
            }
            // Drains what was left once the process ended. After this the decoder can hold at most
            // an unfinished UTF-8 sequence, which is reported as one replacement character.
            passOn();
            if (decoder->needsMoreData())
                report(QString(QChar::ReplacementCharacter), RepoResultOutput);
            if (m_process->exitStatus() == QProcess::NormalExit)
                m_exitCode = m_process->exitCode();
            // A crash or a kill gives CrashExit and leaves m_exitCode at -1, so only a normal end
            // with code 0 counts as success.
            success = m_process->exitStatus() == QProcess::NormalExit && m_exitCode == 0;
        } else if (m_process->state() != QProcess::NotRunning) {
            // Still starting after the time limit: it must not run unseen.
            m_process->killGroup();
            m_process->waitForFinished(-1);
        }
    }

    report(resultText(success), success ? RepoResultSuccess : RepoResultFailure);
    // Reset so that the next command's failure text cannot show this command's exit code.
    m_exitCode = -1;
    m_mode = RepoCmdIdle;
}
