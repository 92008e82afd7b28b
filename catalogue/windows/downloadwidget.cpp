#include "downloadwidget.h"

#include "localcopy.h"

#include "appenvironment.h"
#include "installationaccess.h"
#include "liststyle.h"
#include "palette.h"
#include "netinfothread.h"
#include "qtlistwidget.h"
#include "qtmessagebox.h"
#include "qtmessagetip.h"
#include "qttitlebar.h"
#include "reporesultstate.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kWindowTitle = QStringLiteral("下载管理器");
const QString kTotalLabel = QStringLiteral("下载总进度");
const QString kCancelAllText = QStringLiteral("全部取消");
const QString kEmptyText = QStringLiteral("当前无下载任务！");
const QString kListStyleSheet =
    QStringLiteral("QWidget{background-color: %1;} "
                   "QTextBrowser {border: none; border-radius: 0px; background-color: %2; color: %3; font: 11px;}")
        .arg(QLatin1String(Palette::kSurface), QLatin1String(Palette::kLogFill), QLatin1String(Palette::kText));

const QString kMergedTip = QStringLiteral("已选择的部分项目来源相同，已合并下载任务!");
const QString kAddedTip = QStringLiteral("已添加至下载列表！~");
const QString kAllDoneTip = QStringLiteral("已全部下载完成！");
const QString kSomeFailedTip = QStringLiteral("下载结束，%1 个任务下载失败！");

const QString kConfirmTitle = QStringLiteral("请确认");
const QString kNoticeTitle = QStringLiteral("提示");
const QString kCancelAllQuestion = QStringLiteral("是否取消全部资源下载？");
const QString kAgainQuestion = QStringLiteral("是否重新下载当前资源?");
const QString kRunningNotice = QStringLiteral("当前正在下载无法中途取消!~");
const QString kCancelOneQuestion = QStringLiteral("是否取消本资源下载？");
const QString kDeleteRecordQuestion = QStringLiteral("是否删除本次下载记录？");

constexpr int kBarRowMargin = 10;
constexpr int kBarRowVerticalMargin = 5;
constexpr int kBarRowSpacing = 10;
constexpr int kProgressHeight = 16;
constexpr int kSpeedMinWidth = 70;
constexpr int kRowHeight = 45;
constexpr int kListMargin = 10;
constexpr int kListSpacing = 10;
constexpr int kWindowMargin = 1;

} // namespace

DownloadWidget::DownloadWidget(QWidget *parent)
    : QtMainWindow(parent)
{
    initWidget();
}

DownloadWidget::~DownloadWidget()
{
    netInfo->stop();
}

void DownloadWidget::initWidget()
{
    resize(kWidth, kHeight);
    setWindowTitle(kWindowTitle);

    titleBar = new QtTitleBar(this, QtTitleBar::MainWindowTitle);
    titleBar->setTitle(kWindowTitle);
    connect(titleBar, &QtTitleBar::signalCloseWindow, this, &QWidget::hide);

    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(kBarRowMargin, kBarRowVerticalMargin, kBarRowMargin, kBarRowVerticalMargin);
    barRow->setSpacing(kBarRowSpacing);
    barRow->addWidget(new QLabel(kTotalLabel, this));
    totalProgress = new QProgressBar(this);
    totalProgress->setObjectName(QStringLiteral("downloadTotalProgress"));
    totalProgress->setFixedHeight(kProgressHeight);
    totalProgress->setRange(0, 1);
    totalProgress->setValue(0);
    totalProgress->setFormat(QStringLiteral("%v / %m"));
    totalProgress->setAlignment(Qt::AlignCenter);
    barRow->addWidget(totalProgress, 1);
    speedLabel = new QLabel(QString::fromLatin1(kSpeedIdleText), this);
    speedLabel->setObjectName(QStringLiteral("downloadSpeed"));
    speedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speedLabel->setMinimumWidth(kSpeedMinWidth);
    barRow->addWidget(speedLabel);
    cancelAllButton = new QPushButton(kCancelAllText, this);
    cancelAllButton->setObjectName(QStringLiteral("btnCancelAll"));
    barRow->addWidget(cancelAllButton);

    taskList = new QtListWidget(this);
    taskList->setItemHeight(kRowHeight);
    taskList->setMargin(kListMargin);
    taskList->setSpacing(kListSpacing);
    taskList->setListStyle(ListStyle::Tasks);
    taskList->setEmptyText(kEmptyText, QString::fromLatin1(Palette::kDimText));
    taskList->setStyleSheet(kListStyleSheet);

    logView = new QTextBrowser;
    taskList->adoptWidget(logView);
    logView->setUndoRedoEnabled(false);
    logView->setOpenLinks(false);
    logView->setObjectName(QStringLiteral("downloadShell"));
    logView->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addLayout(barRow);
    layout->addWidget(taskList, 1);

    connect(taskList, &QtListWidget::signalItemClicked, this, &DownloadWidget::SltDownloadItemOpenShell);
    connect(taskList, &QtListWidget::signalToolBtnClicked, this, &DownloadWidget::SltDownloadItemToolBtn);
    connect(cancelAllButton, &QPushButton::clicked, this, &DownloadWidget::SltBtnCancelAllClicked);

    netInfo = new NetInfoThread(this);
    connect(netInfo, &NetInfoThread::netspeedResult, this, &DownloadWidget::SltNetSpeed);
}

void DownloadWidget::addDownloadTasks(const QStringList &keys)
{
    if (!workspaceWritable())
        return;
    const DownloadQueue::AddResult added = m_queue.add(keys);
    for (int id : added.removed)
        removeRow(id);
    for (int id : added.added) {
        const DownloadQueue::Task *task = m_queue.task(id);
        taskList->insertItem(new QtListWidgetItem(id, task->path, task->name));
    }
    taskList->relayout();
    QtMessageTip::instance()->showMessage(added.merged ? kMergedTip : kAddedTip, kTipMs);
    updateTotal();
    if (!m_queue.isRunning())
        startNextDownload();
}

void DownloadWidget::startNextDownload()
{
    m_startQueued = false;
    if (m_queue.isRunning())
        return;
    const int id = m_queue.startNext();
    if (id == DownloadQueue::kNoTask) {
        netInfo->stop();
        speedLabel->setText(QString::fromLatin1(kSpeedIdleText));
        // The bar counts ended rows, failed ones too: the tip tells them apart.
        const int failed = m_queue.endRun();
        QtMessageTip::instance()->showMessage(failed > 0 ? kSomeFailedTip.arg(failed) : kAllDoneTip, kTipMs);
        return;
    }
    if (QtListWidgetItem *row = taskList->item(id)) {
        row->setState(DownloadState::Downloading);
        row->setLogVisible(true);
    }
    // Its log area opens; the rows below follow without being laid out one by one.
    taskList->updateItem(id);
    netInfo->startSampling();
    // Last: a configuration error comes back from the runner before this
    // returns, ends the task and queues the next one.
    emit signalDownload(m_queue.task(id)->name);
}

void DownloadWidget::scheduleNextDownload()
{
    if (m_startQueued)
        return;
    m_startQueued = true;
    // Dropped when something started a task directly in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_startQueued)
                startNextDownload();
        },
        Qt::QueuedConnection);
}

void DownloadWidget::SltDownloadInfo(QString text, int state)
{
    const int id = m_queue.currentId();
    QtListWidgetItem *row = id != DownloadQueue::kNoTask ? taskList->item(id) : nullptr;
    if (row) {
        row->appendLog(text);
        taskList->updateItem(id);
    }
    // A result with nothing running belongs to no task (the runner reports
    // only what it was asked for, so this does not happen in practice).
    if (state == RepoResultOutput || id == DownloadQueue::kNoTask)
        return;

    const DownloadQueue::EndResult ended = m_queue.endCurrent(state == RepoResultSuccess);
    row = taskList->item(id);
    if (row) {
        row->setProgress(0, 0);
        row->setState(ended.state);
        // The running task always holds the lowest id, so this re-keys it.
        taskList->moveFirstToFinished();
        if (taskList->item(ended.endedId) != row)
            qWarning() << "DownloadWidget: task row" << id << "was not re-keyed";
    }
    updateTotal();
    scheduleNextDownload();
    emit signalDownloadFinished(ended.name);
}

void DownloadWidget::SltBtnCancelAllClicked()
{
    if (m_queue.count() == 0 || !confirmed(kCancelAllQuestion))
        return;
    m_queue.removeWaiting();
    // Waiting rows never carry output, so the list picks the same rows.
    taskList->removeWaiting();
    Q_ASSERT(taskList->count() == m_queue.count());
    updateTotal();
}

void DownloadWidget::SltDownloadItemToolBtn(int type, QtListWidgetItem *item)
{
    if (!item || !m_queue.task(item->id()))
        return;
    // From here on only the id: any box below runs events, and the row may go.
    const int id = item->id();
    switch (type) {
    case ListItemButtonType::OpenFolder:
        openTaskFolder(id);
        break;
    case ListItemButtonType::DownloadAgain:
        downloadAgain(id);
        break;
    case ListItemButtonType::Delete:
        deleteTask(id);
        break;
    default:
        break;
    }
}

void DownloadWidget::openTaskFolder(int id)
{
    const DownloadQueue::Task *task = m_queue.task(id);
    if (!task || task->state != DownloadState::Finished)
        return;
    // The path comes from the catalogue: only a checkout inside the workspace opens.
    const QString folder = LocalCopy(g_parentDirPath, task->path, task->name).checkoutFolder();
    if (folder.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        QtMessageTip::instance()->showMessage(QString::fromUtf8(LocalCopy::kOpenFailedTip), LocalCopy::kOpenFailedTipMs);
}

void DownloadWidget::downloadAgain(int id)
{
    const QString name = m_queue.task(id)->name;
    if (!confirmed(kAgainQuestion))
        return;
    const DownloadQueue::Task *task = stillThere(id, name);
    if (!task || !DownloadState::hasEnded(task->state))
        return;
    // The failed task stays as it is when it cannot be taken again.
    if (!workspaceWritable())
        return;
    const QString key = DownloadQueue::makeKey(task->path, task->name);
    removeTask(id);
    addDownloadTasks({key});
}

void DownloadWidget::deleteTask(int id)
{
    const DownloadQueue::Task *task = m_queue.task(id);
    if (task->state == DownloadState::Downloading) {
        QtMessageBox::information(kRunningNotice, kNoticeTitle);
        return;
    }
    const QString name = task->name;
    if (!confirmed(task->state == DownloadState::Waiting ? kCancelOneQuestion : kDeleteRecordQuestion))
        return;
    // While the box was open the task may have started, or ended and moved
    // to another id, or gone.
    task = stillThere(id, name);
    if (!task)
        return;
    if (task->state == DownloadState::Downloading) {
        QtMessageBox::information(kRunningNotice, kNoticeTitle);
        return;
    }
    removeTask(id);
}

bool DownloadWidget::workspaceWritable()
{
    const InstallationAccess::Verdict access = InstallationAccess::forDownloads(g_parentDirPath);
    if (access.isOk())
        return true;
    qWarning().noquote() << "downloads: the workspace cannot be written:" << access.detail;
    QtMessageBox::warning(InstallationAccess::downloadText(access.problem), kNoticeTitle, access.detail);
    return false;
}

bool DownloadWidget::confirmed(const QString &text)
{
    const QPointer<DownloadWidget> alive(this);
    const int answer = QtMessageBox::question(text, kConfirmTitle);
    return alive && answer == 1;
}

const DownloadQueue::Task *DownloadWidget::stillThere(int id, const QString &name) const
{
    const DownloadQueue::Task *task = m_queue.task(id);
    return task && task->name == name ? task : nullptr;
}

void DownloadWidget::removeTask(int id)
{
    m_queue.remove(id);
    removeRow(id);
    if (m_queue.count() == 0) {
        // The bar keeps the numbers of the last queue.
        hideLogView();
        return;
    }
    updateTotal();
}

void DownloadWidget::removeRow(int id)
{
    if (id == m_logViewId)
        hideLogView();
    taskList->removeItem(id);
}

void DownloadWidget::SltDownloadItemOpenShell(QtListWidgetItem *item)
{
    if (!item)
        return;
    // Whatever row is reported, the view first leaves an ended task whose
    // area has closed: a press on another row closes it, and the list then
    // reports that row (or the downloading one) rather than the closed one.
    if (m_logViewId != DownloadQueue::kNoTask) {
        const QtListWidgetItem *shown = taskList->item(m_logViewId);
        if (!shown || !shown->isLogShown())
            hideLogView();
    }
    // The downloading task's output is painted by the list itself; the view
    // stays over the ended task it shows, so its scroll position holds
    // while output arrives.
    if (!item->isLogShown() || !DownloadState::hasEnded(item->state()))
        return;
    logView->setGeometry(item->logRect());
    if (m_logViewId != item->id() || logView->isHidden()) {
        // Plain text: the output comes from the repository tool and git.
        logView->setPlainText(item->displayLog());
        logView->verticalScrollBar()->setValue(logView->verticalScrollBar()->maximum());
        m_logViewId = item->id();
    }
    logView->show();
}

void DownloadWidget::SltNetSpeed(const QString &text)
{
    // A rate sent just before the sampler stopped must not replace the idle text.
    if (netInfo->isRunning())
        speedLabel->setText(text);
}

void DownloadWidget::hideLogView()
{
    logView->clear();
    logView->hide();
    m_logViewId = DownloadQueue::kNoTask;
}

void DownloadWidget::updateTotal()
{
    // A progress bar whose text shows its value repaints at once on every
    // change, and a repaint at once also paints whatever else waits to be
    // painted (the task list): the bar is repainted with the rest instead,
    // once per pass of the event loop however many tasks ended in it.
    totalProgress->setUpdatesEnabled(false);
    totalProgress->setMaximum(qMax(1, m_queue.count()));
    totalProgress->setValue(m_queue.endedCount());
    totalProgress->setUpdatesEnabled(true); // schedules one ordinary repaint
}
