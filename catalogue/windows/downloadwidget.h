#pragma once

#include "downloadqueue.h"
#include "qtmainwindow.h"

class NetInfoThread;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QtListWidget;
class QtListWidgetItem;
class QtTitleBar;

// The download manager window ("下载管理器"): the queue of project downloads
// as painted task rows, one download at a time through the repository
// command runner, each task's output and progress, a total bar and the
// network receive rate while the queue runs. The main window makes it once,
// without a parent, and connects it to the runner and the product view:
//
//     connect(downloads, &DownloadWidget::signalDownload, runner, &QtRepoCmd::downloadGroup);
//     connect(runner, &QtRepoCmd::signalDownloadResult, downloads, &DownloadWidget::SltDownloadInfo);
//     connect(downloads, &DownloadWidget::signalDownloadFinished, productView, ...);
//
// Its close button only hides it; hiding does not stop the queue.
//
// Re-entrancy: the window never keeps a row across a modal box or a signal;
// it keeps task ids and looks the rows up again. The next task after an
// ended one is started from the event loop, so a finished notice that runs
// events, or a long run of failing tasks, never nests the queue in itself.
class DownloadWidget : public QtMainWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 757;
    static constexpr int kHeight = 562;
    static constexpr char kSpeedIdleText[] = "0.000KB/S";
    static constexpr int kTipMs = 2000;

    explicit DownloadWidget(QWidget *parent = nullptr);
    // Stops the speed sampler before the children go.
    ~DownloadWidget() override;

    // Adds download task keys ("path#name"): one waiting task per project
    // that is not waiting or downloading already (an ended task of the same
    // project is replaced), shows a tip saying whether tasks were merged, and
    // starts the first waiting task when nothing runs. Keys without exactly
    // one "#" are skipped. In a workspace this user cannot write
    // (InstallationAccess::forDownloads: another user's installation, say)
    // nothing is added: one box says why, in place of every task failing.
    void addDownloadTasks(const QStringList &keys);

    const DownloadQueue &queue() const { return m_queue; }
    bool isDownloading() const { return m_queue.isRunning(); }

signals:
    // The project name to download now; exactly one per task that starts.
    void signalDownload(QString group);
    // The project name of a task that has just ended, finished or failed;
    // exactly one per task that ends, in the order they started. The window's
    // own state is up to date when it arrives.
    void signalDownloadFinished(QString group);

public slots:
    // One report of the runner for the running task: text with a
    // RepoResultState (output, success, failure, configuration error).
    void SltDownloadInfo(QString text, int state);
    // "全部取消": asks, then removes every waiting task.
    void SltBtnCancelAllClicked();

private slots:
    void SltDownloadItemToolBtn(int type, QtListWidgetItem *item);
    void SltDownloadItemOpenShell(QtListWidgetItem *item);
    void SltNetSpeed(const QString &text);

private:
    void initWidget();
    void startNextDownload();
    void scheduleNextDownload();
    void openTaskFolder(int id);
    void downloadAgain(int id);
    void deleteTask(int id);
    // Whether the repository tool can write the workspace; if not, says so
    // in one box (which runs events: the caller looks its rows up again).
    bool workspaceWritable();
    // Answers a "请确认" question; false also when the window went meanwhile.
    bool confirmed(const QString &text);
    // The task as it was when asked about, if it is still that task.
    const DownloadQueue::Task *stillThere(int id, const QString &name) const;
    void removeTask(int id);
    // The task's row only (the queue has let it go already).
    void removeRow(int id);
    void hideLogView();
    void updateTotal();

    QtTitleBar *titleBar = nullptr;
    QProgressBar *totalProgress = nullptr;
    QLabel *speedLabel = nullptr;
    QPushButton *cancelAllButton = nullptr;
    QtListWidget *taskList = nullptr;
    QTextBrowser *logView = nullptr;
    NetInfoThread *netInfo = nullptr;

    DownloadQueue m_queue;
    int m_logViewId = DownloadQueue::kNoTask; // the ended task whose log logView shows
    bool m_startQueued = false;
};
