/*
 * Runs Update with the recover option when temp/ holds a staging folder, and turns how it ended
 * into one Outcome with a reason. start() checks the folder and the program, then starts the
 * process and a single-shot timer. Standard error is copied to the program's own and split into
 * lines, keeping the last non-blank one. processEnded maps the timeout flag, a crash or the exit
 * code to an Outcome, and finish records the first result only.
 */
#include "updaterecovery.h"

#include "installationlayout.h"
#include "platform.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// m_dir keeps its trailing slash, so the updater path and temp/ are built by plain concatenation.
UpdateRecovery::UpdateRecovery(const QString &appDirPath, QObject *parent)
    : QObject(parent)
    , m_dir(Platform::withTrailingSlash(appDirPath))
    , m_updater(m_dir + Platform::executableName(QLatin1String(Platform::kUpdaterProgram)))
    , m_timeoutMs(kRecoveryTimeoutMs)
{
}

UpdateRecovery::~UpdateRecovery()
{
    // Disconnecting first keeps processEnded and the error handler from running, and finished()
    // from being emitted, while the object is being destroyed; waitForFinished then waits for the
    // killed process.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished();
    }
}

bool UpdateRecovery::isNeeded(const QString &appDirPath)
{
    // Symbolic links are left out and hidden entries are listed; the glob only narrows by prefix,
    // and isStagingFolderName decides on each name.
    const QStringList names = QDir(Platform::withTrailingSlash(appDirPath) + QLatin1String(kTempDirName))
                                  .entryList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    return std::any_of(names.cbegin(), names.cend(), isStagingFolderName);
}

bool UpdateRecovery::leavesMixedInstallation(Outcome outcome)
{
    return outcome != Outcome::NotNeeded && outcome != Outcome::Whole && outcome != Outcome::SetAside;
}

void UpdateRecovery::start()
{
    if (m_process || m_finished)
        return;
    if (!isNeeded(m_dir)) {
        // Deferred so that finished() comes from the event loop even when nothing runs, after the
        // caller has had time to connect.
        finishLater(Outcome::NotNeeded, QString());
        return;
    }
    const QFileInfo updater(m_updater);
    if (!updater.exists()) {
        finishLater(Outcome::Missing, QStringLiteral("%1 is missing").arg(m_updater));
        return;
    }
    if (!updater.isFile() || !updater.isExecutable()) {
        finishLater(Outcome::NotExecutable, QStringLiteral("%1 is no program that can be run").arg(m_updater));
        return;
    }
    qInfo().noquote() << "update recovery: an update was cut off; finishing or rolling it back with" << m_updater;
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_process->setWorkingDirectory(m_dir);
    connect(m_process, &QProcess::readyReadStandardError, this, &UpdateRecovery::readErrorOutput);
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &UpdateRecovery::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that failed to start never emits finished, so this is its only way to an end.
        if (error == QProcess::FailedToStart)
            finish(Outcome::NotExecutable,
                   QStringLiteral("cannot start %1: %2").arg(m_updater, m_process->errorString()));
    });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The flag lets processEnded report TimedOut rather than Crashed for this kill.
        m_timedOut = true;
        m_process->kill(); // its end comes through processEnded
    });
    m_timer->start(m_timeoutMs);
    m_process->start(m_updater, {QLatin1String(kUpdaterRecoverOption)});
}

void UpdateRecovery::readErrorOutput()
{
    const QByteArray chunk = m_process->readAllStandardError();
    // Passed on as it comes, so the program's log holds all of it.
    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    std::fflush(stderr);
    for (const char c : chunk) {
        if (c == '\n') {
            // A blank line leaves the kept line as it was, so trailing empty lines do not wipe
            // Update's reason.
            if (!m_errorLine.trimmed().isEmpty())
                m_lastLine = m_errorLine;
            m_errorLine.clear();
        } else if (m_errorLine.size() < kReasonLimit) {
            m_errorLine.append(c);
        }
    }
}

void UpdateRecovery::processEnded()
{
    // Drains what is left on standard error; a last line without a newline still counts as the
    // last line.
    readErrorOutput();
    if (!m_errorLine.trimmed().isEmpty())
        m_lastLine = m_errorLine;
    const QString said = QString::fromUtf8(m_lastLine).trimmed();
    const QString why = said.isEmpty() ? QString() : QStringLiteral(": ") + said;
    // The timeout is checked before the exit status, since the kill would otherwise read as a
    // crash; a time-out of 120000 ms is reported as 120 s.
    if (m_timedOut) {
        finish(Outcome::TimedOut,
               QStringLiteral("%1 had not ended after %2 s and was stopped").arg(m_updater).arg(m_timeoutMs / 1000.0)
                   + why);
        return;
    }
    if (m_process->exitStatus() == QProcess::CrashExit) {
        finish(Outcome::Crashed, QStringLiteral("%1 crashed").arg(m_updater) + why);
        return;
    }
    const int status = m_process->exitCode();
    switch (status) {
    case int(RecoveryStatus::Whole):
        // An Update that says nothing of a leftover it could not take up is
        // not taken at its word.
        if (isNeeded(m_dir)) {
            finish(Outcome::Unfinished,
                   said.isEmpty() ? QStringLiteral("the cut-off update is still in %1").arg(m_dir + QLatin1String(kTempDirName))
                                  : said);
            return;
        }
        finish(Outcome::Whole, QString());
        return;
    case int(RecoveryStatus::SetAside):
        finish(Outcome::SetAside, said.isEmpty() ? QStringLiteral("the cut-off update was set aside") : said);
        return;
    case int(RecoveryStatus::Unfinished):
    default:
        finish(Outcome::Unfinished,
               said.isEmpty() ? QStringLiteral("%1 ended with status %2").arg(m_updater).arg(status) : said);
        return;
    }
}

void UpdateRecovery::finish(Outcome outcome, const QString &reason)
{
    // Only the first call records a result and emits finished; later calls are ignored.
    if (m_finished)
        return;
    if (m_timer)
        m_timer->stop();
    m_finished = true;
    m_outcome = outcome;
    m_reason = reason;
    if (outcome != Outcome::NotNeeded && outcome != Outcome::Whole)
        qWarning().noquote() << "update recovery: the cut-off update did not end whole:" << reason;
    emit finished();
}

void UpdateRecovery::finishLater(Outcome outcome, const QString &reason)
{
    // The context object is this, so the queued call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, outcome, reason] { finish(outcome, reason); });
}
