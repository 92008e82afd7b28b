// Download queue timings: 1,000 tasks added in one request, then run against
// a runner that answers at once (start line, one output line, success, each
// delivered queued as the real runner's reports are). Prints the time to add
// them and the cost of one task (from its start to the next task's start)
// over the first and the last hundred, which must be about the same.
// Run by hand: build/bench/download/bench_download
#include "appenvironment.h"
#include "downloadwidget.h"
#include "reporesultstate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kTasks = 1000;
constexpr int kGroup = 100;
constexpr int kRounds = 5;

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

Figures runOnce()
{
    DownloadWidget window;
    window.show(); // the list paints while the queue runs, as it does for a user
    QElapsedTimer clock;
    QVector<qint64> startedAt;
    startedAt.reserve(kTasks + 1);
    QObject::connect(&window, &DownloadWidget::signalDownload, &window, [&](const QString &name) {
        startedAt << clock.nsecsElapsed();
        QMetaObject::invokeMethod(
            &window,
            [&window, name] {
                window.SltDownloadInfo(QStringLiteral("开始下载：[%1]\n").arg(name), RepoResultOutput);
                window.SltDownloadInfo(QStringLiteral("Receiving objects: 100% (10/10), done.\r\n"), RepoResultOutput);
                window.SltDownloadInfo(QStringLiteral("资料已同步完成！ 总共用时 0.001 秒"), RepoResultSuccess);
            },
            Qt::QueuedConnection);
    });
    QStringList keys;
    for (int i = 0; i < kTasks; ++i)
        keys << QStringLiteral("bench/project%1#astrel/project%1").arg(i);

    clock.start();
    window.addDownloadTasks(keys);
    Figures figures;
    figures.addMs = clock.nsecsElapsed() / 1e6;
    while (window.queue().endedCount() < kTasks)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    startedAt << clock.nsecsElapsed();
    figures.totalMs = clock.nsecsElapsed() / 1e6;

    QVector<qint64> perTask;
    for (int i = 0; i + 1 < startedAt.size(); ++i)
        perTask << startedAt.at(i + 1) - startedAt.at(i);
    figures.firstMeanUs = mean(perTask, 0, kGroup);
    figures.lastMeanUs = mean(perTask, kTasks - kGroup, kTasks);
    figures.firstMedianUs = median(perTask, 0, kGroup);
    figures.lastMedianUs = median(perTask, kTasks - kGroup, kTasks);
    return figures;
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
