#pragma once

#include "reporesultstate.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QQueue>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class GroupedProcess;

enum RepoCmdMode : int {
    RepoCmdIdle = 0,
    RepoCmdManifest = 1, // setArguments: a manifest command (init or sync of the manifest)
    RepoCmdDownload = 2, // downloadGroup: sync of one project
};

// Runs the repository tool (<installation>/repo_bin/repo, in the workspace
// root) on a worker thread, one command at a time.
//
// Per command the receivers see, queued on their thread and in this order:
// for a download the start line "开始下载：[name]\n", then the tool's output
// exactly as written (carriage returns intact, chunks that may end mid-line,
// UTF-8 decoded across chunk boundaries), then exactly one result text; for a
// manifest command the output, then one result. Each text comes with a
// RepoResultState. Success means the tool ended normally with exit code 0;
// a tool that cannot start (code -1) or is killed is a failure.
//
// Every command starts 1000 ms after it was requested (or after the command
// before it). Requests made while a command runs, including from a slot that
// receives its result, are held and run in order once it has finished.
//
// Destroying the runner ends a running tool together with its git children
// and waits for the worker; held requests are dropped.
class QtRepoCmd : public QThread
{
    Q_OBJECT
public:
    explicit QtRepoCmd(QObject *parent = nullptr);
    ~QtRepoCmd() override;

    // True from the start of a command until the GUI thread has joined the
    // worker after its end, and while requests are held. Ask this, not
    // QThread::isRunning(), which turns false before the end is handled.
    bool isCommandRunning() const { return m_running; }

    // The download command line for a project name.
    static QStringList downloadArguments(const QString &projectName);

    static constexpr int kPauseBeforeStartMs = 1000;
    // The pause before every command; tests lengthen it to show that a stop
    // does not wait it out. Set it while no command runs.
    void setPauseBeforeStart(int milliseconds) { m_pauseMs = milliseconds; }

public slots:
    // A manifest command with these arguments (passed to the tool unchanged).
    void setArguments(QStringList argus);
    // The download of one project. An empty name is a configuration error:
    // a running command is stopped and "当前资源配置错误，请重试！\n" is
    // reported at once with RepoResultConfigError; nothing is started or held.
    void downloadGroup(QString group);

signals:
    // Manifest command: output (RepoResultOutput), then its result.
    void signalReadData(QString text, int state);
    // Download: start line and output (RepoResultOutput), then its result,
    // or the configuration error.
    void signalDownloadResult(QString text, int state);

protected:
    void run() override;

private slots:
    void SltThreadFinished();

private:
    struct Request
    {
        int mode = RepoCmdIdle;
        QStringList arguments;
        QString group;
    };

    void request(const Request &request);
    void startRequest(const Request &request);
    void requestStop();
    bool pauseBeforeStart();
    void report(const QString &text, int state);
    QString resultText(bool success) const;

    std::atomic<bool> m_stopRequested{false};
    QString m_program;
    QString m_workingDirectory;
    QStringList m_arguments;
    QString m_group;
    GroupedProcess *m_process = nullptr;
    int m_mode = RepoCmdIdle;
    int m_exitCode = -1;
    QElapsedTimer m_timer;
    QQueue<Request> m_pending;
    bool m_running = false; // GUI thread only
    QMutex m_pauseMutex;
    QWaitCondition m_pauseWake;
    int m_pauseMs = kPauseBeforeStartMs;
};
