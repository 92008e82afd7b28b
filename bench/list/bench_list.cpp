// The painted list under load.
//
// 1. A downloading task fed 10 MB of repository-tool output in 4 KB chunks,
//    progress lines rewritten by "\r" between ordinary lines. Each chunk costs
//    what the download window pays for it: append to the row's log, lay the
//    list out, paint the visible part. The cost per chunk over the first and
//    the last tenth is printed; it must stay flat as the log grows. Then the
//    heap a task log holds after the whole output, against the output's
//    size (goal: at most 1.2 times), for that output and for one whose
//    every line is shown.
// 2. A link list of 10,000 rows: relayout, one viewport paint, pointer moves
//    across a viewport (Google Benchmark).
//
// Run: build/bench/list/bench_list (offscreen unless QT_QPA_PLATFORM says otherwise).

#include "benchmarkmain.h"
#include "downloadtask.h"
#include "liststyle.h"
#include "qtlistwidget.h"
#include "qtlistwidgetitem.h"
#include "qtlistwidgetprivate.h"
#include "tasklog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>

#include <malloc.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kViewWidth = 700;
constexpr int kViewportHeight = 500;
constexpr int kOutputBytes = 10 * 1024 * 1024;
constexpr int kChunkBytes = 4 * 1024;
constexpr int kLinkRows = 10000;

// Output as the repository tool writes it while it fetches many projects.
QString toolOutput()
{
    QString text;
    text.reserve(kOutputBytes + 4096);
    for (int project = 0; text.size() < kOutputBytes; ++project) {
        text += QStringLiteral("Fetching project boards/sdk/module%1\r\n").arg(project);
        text += QStringLiteral("remote: Enumerating objects: 2000, done.\r\n");
        for (int step = 0; step <= 100; ++step)
            text += QStringLiteral("Receiving objects: %1% (%2/2000), %3 KiB | 512.00 KiB/s\r")
                        .arg(step, 3).arg(step * 20).arg(step * 37);
        text += QStringLiteral("\nResolving deltas: 100% (120/120), done.\n");
    }
    text.truncate(kOutputBytes);
    return text;
}

QImage viewportImage()
{
    return QImage(kViewWidth, kViewportHeight, QImage::Format_ARGB32_Premultiplied);
}

void feedTaskLog()
{
    QtListWidget list;
    list.setListStyle(ListStyle::Tasks);
    list.setItemHeight(45);
    list.setMargin(10);
    list.setSpacing(10);
    list.resize(kViewWidth, kViewportHeight);
    list.show();
    QCoreApplication::processEvents();
    auto *view = list.findChild<QtListWidgetPrivate *>();
    auto *task = new QtListWidgetItem(1, QStringLiteral("boards/sdk"), QStringLiteral("sdk"));
    list.insertItem(task);
    for (int id = 2; id <= 20; ++id)
        list.insertItem(new QtListWidgetItem(id, QStringLiteral("boards/p%1").arg(id), QStringLiteral("p%1").arg(id)));
    // Started as the download window starts a task.
    task->setState(DownloadState::Downloading);
    task->setLogVisible(true);
    list.relayout();

    const QString output = toolOutput();
    const int chunks = output.size() / kChunkBytes;
    const int tenth = chunks / 10;
    QImage image = viewportImage();
    QVector<qint64> costs;
    costs.reserve(chunks);
    QElapsedTimer clock;
    for (int i = 0; i < chunks; ++i) {
        clock.start();
        task->appendLog(output.mid(i * kChunkBytes, kChunkBytes));
        list.relayout();
        view->render(&image, QPoint(), QRegion(0, 0, kViewWidth, kViewportHeight));
        costs.append(clock.nsecsElapsed());
    }
    const auto average = [&](int from) {
        qint64 sum = 0;
        for (int i = from; i < from + tenth; ++i)
            sum += costs.at(i);
        return double(sum) / tenth / 1000.0;
    };
    const double first = average(0);
    const double last = average(chunks - tenth);
    std::printf("Task log: %d chunks of %d characters, %d shown lines, progress %lld %%\n", chunks, kChunkBytes,
                task->taskLog().lineCount(), static_cast<long long>(task->progress()));
    std::printf("  per chunk (append + layout + viewport paint): first tenth %.1f us, last tenth %.1f us, ratio %.2f\n",
                first, last, last / first);
}

// Heap bytes in use (glibc's count).
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// The heap a task log holds once the output was appended in chunks.
void printLogMemory(const char *what, const QString &output)
{
    const qint64 outputBytes = output.toUtf8().size();
    const qint64 before = heapInUse();
    auto log = std::make_unique<TaskLog>();
    for (int i = 0; i < output.size(); i += kChunkBytes)
        log->append(output.mid(i, kChunkBytes));
    const qint64 held = heapInUse() - before;
    const double ratio = double(held) / double(outputBytes);
    std::printf("Task log memory, %s: %.2f MB held for %.2f MB of output (%d lines), ratio %.3f (goal: at most 1.20) %s\n",
                what, held / 1e6, outputBytes / 1e6, log->lineCount(), ratio, ratio <= 1.2 ? "met" : "MISSED");
}

// Output whose every line is shown: what a log holds at most.
QString plainOutput()
{
    QString text;
    text.reserve(kOutputBytes + 4096);
    for (int line = 0; text.size() < kOutputBytes; ++line)
        text += QStringLiteral("remote: Counting objects: %1, done. boards/sdk/module%2\n").arg(line).arg(line % 997);
    text.truncate(kOutputBytes);
    return text;
}

void printTaskLogFigures()
{
    feedTaskLog();
    printLogMemory("progress output", toolOutput());
    printLogMemory("every line shown", plainOutput());
    std::printf("\n");
    std::fflush(stdout);
}

struct LinkList
{
    LinkList()
    {
        list.setListStyle(ListStyle::Links);
        list.setItemHeight(45);
        list.setMargin(10);
        list.setShareEnabled(true, QStringLiteral("在线文档"));
        list.setOpenButtonVisible(true);
        list.resize(kViewWidth, kViewportHeight);
        list.show();
        QCoreApplication::processEvents();
        view = list.findChild<QtListWidgetPrivate *>();
        for (int i = 0; i < kLinkRows; ++i)
            list.appendItem(new QtListWidgetItem(0, QStringLiteral("开发板资料 %1").arg(i),
                                                 QStringLiteral("https://docs.example.test/board/%1/manual.pdf").arg(i)));
        list.relayout();
        QCoreApplication::processEvents();
    }
    // The band of the view in the middle of the rows.
    QRect middleViewport() const { return QRect(0, view->height() / 2, view->width(), kViewportHeight); }

    QtListWidget list;
    QtListWidgetPrivate *view = nullptr;
};

void BM_LinkListRelayout(benchmark::State &state)
{
    LinkList l;
    for (auto _ : state)
        l.list.relayout();
    state.SetItemsProcessed(state.iterations() * kLinkRows);
}

void BM_LinkListPaintViewport(benchmark::State &state)
{
    LinkList l;
    const QRect band = l.middleViewport();
    QImage image = viewportImage();
    for (auto _ : state)
        l.view->render(&image, QPoint(), QRegion(band));
}

void BM_LinkListMouseMove(benchmark::State &state)
{
    LinkList l;
    const QRect band = l.middleViewport();
    constexpr int kStep = 5;
    for (auto _ : state) {
        for (int y = band.top(); y <= band.bottom(); y += kStep) {
            const QPoint pos(300, y);
            QMouseEvent move(QEvent::MouseMove, pos, l.view->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(l.view, &move);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kViewportHeight / kStep));
}

} // namespace

BENCHMARK(BM_LinkListRelayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkListPaintViewport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkListMouseMove)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runKorvanBenchmarks(argc, argv, printTaskLogFigures);
}
