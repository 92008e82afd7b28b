#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;
class QTimer;

// How long the start waits for Update's recovery at most.
inline constexpr int kRecoveryTimeoutMs = 120000;

// Finishes or rolls back an update that was cut off: when temp/ of the
// installation holds a staging folder of Update's, runs Update there with the
// one argument kUpdaterRecoverOption and tells how that ended. Window-free;
// the start-up shows it (recoverUpdateAtStart), the logs keep it.
//
// start() returns at once; finished() follows exactly once, from the event
// loop, also when nothing had to run or Update could not be started.
// Update's standard output is passed on to the program's; its standard
// error too, and its last line (Update's reason) is kept. An Update that has
// not ended after the time-out (kRecoveryTimeoutMs unless set) is killed:
// the recovery is taken up again at the next start. Destroying the object
// while Update runs kills it.
class UpdateRecovery : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        NotNeeded,     // no staging folder in temp/: nothing ran
        Whole,         // Update ended with status 0 and no staging folder is left
        Unfinished,    // status 1, or another status, or a staging folder still there
        SetAside,      // status 2: a damaged leftover was set aside, that update did not take
        Missing,       // no Update in the installation
        NotExecutable, // Update is there but cannot be started
        Crashed,       // Update ended on a signal
        TimedOut,      // Update had not ended in time and was killed
    };

    explicit UpdateRecovery(const QString &appDirPath, QObject *parent = nullptr);
    ~UpdateRecovery() override;

    // Whether temp/ of the installation holds a staging folder: an update
    // was cut off.
    static bool isNeeded(const QString &appDirPath);

    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void start();

    bool isFinished() const { return m_finished; }
    Outcome outcome() const { return m_outcome; }
    // Outcomes after which the installation may be part old, part new.
    static bool leavesMixedInstallation(Outcome outcome);
    // Why it did not end whole, in English: Update's last line on standard
    // error or what kept it from running; empty for NotNeeded and Whole.
    QString reason() const { return m_reason; }
    QString updaterPath() const { return m_updater; }

    // The longest last line of Update's kept.
    static constexpr int kReasonLimit = 2000;

signals:
    void finished();

private slots:
    void readErrorOutput();
    void processEnded();

private:
    void finish(Outcome outcome, const QString &reason);
    void finishLater(Outcome outcome, const QString &reason);

    QString m_dir; // with one trailing "/"
    QString m_updater;
    int m_timeoutMs;
    QPointer<QProcess> m_process;
    QTimer *m_timer = nullptr;
    QByteArray m_errorLine; // the line Update is writing
    QByteArray m_lastLine;  // its last whole line
    bool m_timedOut = false;
    bool m_finished = false;
    Outcome m_outcome = Outcome::NotNeeded;
    QString m_reason;
};
