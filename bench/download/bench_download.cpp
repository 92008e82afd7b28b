// Download queue timings against a runner that answers at once (start line,
// progress output, success, each delivered queued as the real runner's
// reports are), the window shown and painting as it does for a user.
// 1. Printed first: the cost of one task (from its start to the next task's
//    start) while 4,000 tasks are queued against while 100 are, side by side
//    (medians of the first 100 tasks of each queue, then over the rounds;
//    goal: at most 1.3).
// 2. The whole queue run, per task: 8,000 tasks added in one request and run
//    to the end, against 250 (from the request to the end of the last task,
//    divided by the tasks; goal: at most 1.3).
// 3. 1,000 tasks added in one request: the time to add them and the cost of
//    one task over the first and the last hundred, which must be about the
//    same.
// Times are the GUI thread's processor time. Every side runs in a new
// window of a warm process (the first window pays for fonts and glyphs and
// is not counted), shown and painting.
// Run by hand: build/bench/download/bench_download
#include "appenvironment.h"
#include "downloadwidget.h"
#include "reporesultstate.h"
#include "sidebyside.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <numeric>

namespace {

constexpr int kTasks = 1000;
constexpr int kGroup = 100;
constexpr int kRounds = 5;
constexpr int kShortQueue = 100;
constexpr int kLongQueue = 4000;
constexpr int kQueueRounds = 7;
constexpr double kQueueGoal = 1.3;
constexpr int kShortRun = 250;
constexpr int kLongRun = 8000;
constexpr int kRunRounds = 5;
constexpr double kRunGoal = 1.3;

struct Figures
{
    double addMs = 0;
    double firstMeanUs = 0;
    double lastMeanUs = 0;
    double firstMedianUs = 0;
    double lastMedianUs = 0;
    double totalMs = 0;
};

double mean(const QVector<qint64> &ns, int from, int to)
{
    qint64 sum = 0;
    for (int i = from; i < to; ++i)
        sum += ns.at(i);
    return double(sum) / (to - from) / 1000.0;
}

double median(QVector<qint64> ns, int from, int to)
{
    QVector<qint64> part(ns.begin() + from, ns.begin() + to);
    std::sort(part.begin(), part.end());
    return double(part.at(part.size() / 2)) / 1000.0;
}

// Answers every task the window starts as the repository command runner
// would: each report queued, one at a time.
void answerAtOnce(DownloadWidget &window)
{
    QObject::connect(&window, &DownloadWidget::signalDownload, &window, [&window](const QString &name) {
        QMetaObject::invokeMethod(
            &window,
            [&window, name] {
                window.SltDownloadInfo(QStringLiteral("开始下载：[%1]\n").arg(name), RepoResultOutput);
                window.SltDownloadInfo(QStringLiteral("Receiving objects:  50% (5/10)\r"), RepoResultOutput);
                window.SltDownloadInfo(QStringLiteral("Receiving objects: 100% (10/10), done.\r\n"), RepoResultOutput);
                window.SltDownloadInfo(QStringLiteral("资料已同步完成！ 总共用时 0.001 秒"), RepoResultSuccess);
            },
            Qt::QueuedConnection);
    });
}

QStringList taskKeys(int count)
{
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i)
        keys << QStringLiteral("bench/project%1#astrel/project%1").arg(i);
    return keys;
}

// Runs the queue until `measured` tasks have ended (or all of them) and
// returns the nanoseconds from each task's start to the next one's.
QVector<qint64> runQueue(DownloadWidget &window, int tasks, int measured, double *addMs = nullptr)
{
    // The thread's processor time (sidebyside.h): the window runs on it alone.
    const qint64 start = threadCpuNanoseconds();
    const auto clock = [start] { return threadCpuNanoseconds() - start; };
    QVector<qint64> startedAt;
    startedAt.reserve(tasks + 1);
    QObject::connect(&window, &DownloadWidget::signalDownload, &window,
                     [&](const QString &) { startedAt << clock(); });
    const QStringList keys = taskKeys(tasks);
    window.addDownloadTasks(keys);
    if (addMs)
        *addMs = clock() / 1e6;
    while (window.queue().endedCount() < measured)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (startedAt.size() <= measured)
        startedAt << clock(); // the queue ran dry
    QVector<qint64> perTask;
    for (int i = 0; i < measured; ++i)
        perTask << startedAt.at(i + 1) - startedAt.at(i);
    return perTask;
}

Figures runOnce()
{
    DownloadWidget window;
    window.show(); // the list paints while the queue runs, as it does for a user
    answerAtOnce(window);
    Figures figures;
    const QVector<qint64> perTask = runQueue(window, kTasks, kTasks, &figures.addMs);
    figures.totalMs = perTask.isEmpty() ? 0 : std::accumulate(perTask.cbegin(), perTask.cend(), qint64(0)) / 1e6;
    figures.firstMeanUs = mean(perTask, 0, kGroup);
    figures.lastMeanUs = mean(perTask, kTasks - kGroup, kTasks);
    figures.firstMedianUs = median(perTask, 0, kGroup);
    figures.lastMedianUs = median(perTask, kTasks - kGroup, kTasks);
    return figures;
}

// The median cost of the first kGroup tasks of a queue of `tasks`, in ms.
double perTaskMs(int tasks)
{
    DownloadWidget window;
    window.show();
    answerAtOnce(window);
    const QVector<qint64> perTask = runQueue(window, tasks, kGroup);
    return median(perTask, 0, kGroup) / 1000.0;
}

// The whole run of a queue of `tasks`, per task, in ms: from adding them to
// the end of the last one.
double wholeRunPerTaskMs(int tasks)
{
    DownloadWidget window;
    window.show();
    answerAtOnce(window);
    const QStringList keys = taskKeys(tasks);
    return millisecondsOf([&] {
               window.addDownloadTasks(keys);
               while (window.queue().endedCount() < tasks)
                   QCoreApplication::processEvents(QEventLoop::AllEvents);
           })
           / tasks;
}

void printQueueRatios()
{
    perTaskMs(kShortQueue); // the first window pays for fonts and glyphs
    SideBySide::run(kQueueRounds, [] { return perTaskMs(kShortQueue); }, [] { return perTaskMs(kLongQueue); })
        .print("download window, cost per task", "100 queued", "4,000 queued", kQueueGoal);
    SideBySide::run(kRunRounds, [] { return wholeRunPerTaskMs(kShortRun); }, [] { return wholeRunPerTaskMs(kLongRun); })
        .print("download window, whole queue run per task", "250 tasks", "8,000 tasks", kRunGoal);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Korvan"));
    initAppEnvironment(dir.filePath(QStringLiteral("Korvan")));

    printQueueRatios();
    QTextStream out(stdout);
    out << "download queue: " << kTasks << " tasks, instant runner, " << kRounds << " rounds\n";
    out << "round  add ms  first100 mean/median us  last100 mean/median us  total ms\n";
    for (int round = 1; round <= kRounds; ++round) {
        const Figures f = runOnce();
        out << QStringLiteral("%1  %2  %3 / %4  %5 / %6  %7\n")
                   .arg(round, 5)
                   .arg(f.addMs, 6, 'f', 2)
                   .arg(f.firstMeanUs, 12, 'f', 1)
                   .arg(f.firstMedianUs, 8, 'f', 1)
                   .arg(f.lastMeanUs, 12, 'f', 1)
                   .arg(f.lastMedianUs, 8, 'f', 1)
                   .arg(f.totalMs, 8, 'f', 1);
        out.flush();
    }
    return 0;
}
