// The painted group tree with 1,000 and 10,000 project rows in 100 groups:
// filling it as the product view does (duplicate-path test before every
// project), laying it out, painting one viewport, moving the pointer across
// the rows of a viewport and collecting the keys with everything ticked.
// Paint and pointer moves should cost the same at both sizes; fill, layout
// and key collection should grow linearly. Printed first: filling 10,000
// rows against 1,000, side by side (goal: at most 12 times, linear with
// room for a larger working set).
//
// Run: build/bench/tree/bench_tree (offscreen unless QT_QPA_PLATFORM says otherwise).

#include "benchmarkmain.h"
#include "sidebyside.h"
#include "qttreewidget.h"
#include "qttreewidgetitem.h"
#include "qttreewidgetprivate.h"
#include "repolistoutput.h"
#include "treeitemid.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVector>

#include <QProcess>

#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

constexpr int kGroups = 100;
constexpr int kViewWidth = 400;
constexpr int kViewportHeight = 600;

// What the product view holds before it fills a tree: the parsed `list`
// output of every group (the strings exist before the rows are made, and
// the rows share them).
struct Listing
{
    explicit Listing(int projects)
    {
        const int perGroup = projects / kGroups;
        for (int k = 1; k <= kGroups; ++k) {
            QVector<RepoListEntry> entries;
            entries.reserve(perGroup);
            for (int j = 0; j < perGroup; ++j)
                entries.append({j, QStringLiteral("boards/group%1/project%2").arg(k).arg(j),
                                QStringLiteral("project%1").arg(j), QStringLiteral("https://example.invalid/%1").arg(j)});
            groups.append(entries);
        }
    }
    QVector<QVector<RepoListEntry>> groups;
};

// Fills the tree as the product view lists its groups: each project is
// added only when no group holds its path already.
void fill(QtTreeWidget &tree, const Listing &listing, bool expanded)
{
    for (int k = 1; k <= listing.groups.size(); ++k) {
        const int groupId = TreeItemId::topLevel(k);
        auto *group = new QtTreeWidgetItem(groupId, QStringLiteral("Group %1").arg(k),
                                           QStringLiteral("Resources of group %1").arg(k), QStringLiteral("g%1").arg(k), true);
        group->setExpanded(expanded);
        tree.addItem(groupId, group);
        for (const RepoListEntry &entry : listing.groups.at(k - 1)) {
            if (tree.containsPath(entry.path))
                continue;
            const int id = TreeItemId::child(groupId, entry.position);
            auto *project = new QtTreeWidgetItem(id, entry.path, entry.name, entry.url, false);
            project->setSynced(true); // nothing is checked out: every downloaded test asks the disk
            group->addChild(id, project);
        }
    }
    tree.refresh();
}

struct Tree
{
    explicit Tree(int projects, bool expanded = true)
    {
        tree.setSpacing(10);
        tree.setRowHeight(45);
        tree.setLeftMargin(10);
        tree.setFontPixelSize(14);
        tree.setCheckable(true);
        tree.setShowToolButtons(true);
        tree.setGroupHighlight(true, QColor(QLatin1String(kDefaultHighlightColor)));
        tree.resize(kViewWidth, kViewportHeight);
        tree.show();
        QCoreApplication::processEvents();
        view = tree.findChild<QtTreeWidgetPrivate *>();
        fill(tree, Listing(projects), expanded);
        QCoreApplication::processEvents();
    }
    // The band of the view in the middle of the rows.
    QRect middleViewport() const
    {
        return QRect(0, view->height() / 2, view->width(), kViewportHeight);
    }

    QtTreeWidget tree;
    QtTreeWidgetPrivate *view = nullptr;
};

void BM_Fill(benchmark::State &state)
{
    QtTreeWidget tree;
    tree.resize(kViewWidth, kViewportHeight);
    tree.show();
    const Listing listing(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
        fill(tree, listing, true);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Relayout(benchmark::State &state)
{
    Tree t(int(state.range(0)));
    for (auto _ : state)
        t.tree.refresh();
}

void BM_PaintViewport(benchmark::State &state)
{
    Tree t(int(state.range(0)));
    const QRect band = t.middleViewport();
    QImage image(band.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        t.view->render(&image, QPoint(), QRegion(band));
}

void BM_MouseMoveAcrossViewport(benchmark::State &state)
{
    Tree t(int(state.range(0)));
    const QRect band = t.middleViewport();
    constexpr int kStep = 5;
    for (auto _ : state) {
        for (int y = band.top(); y <= band.bottom(); y += kStep) {
            const QPoint pos(150, y);
            QMouseEvent move(QEvent::MouseMove, pos, t.view->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(t.view, &move);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kViewportHeight / kStep));
}

void BM_CheckedKeysAllTicked(benchmark::State &state)
{
    Tree t(int(state.range(0)), false);
    for (int k = 1; k <= kGroups; ++k)
        t.tree.itemById(TreeItemId::topLevel(k))->setChecked(true);
    for (auto _ : state) {
        bool anyDownloaded = false;
        benchmark::DoNotOptimize(t.tree.checkedKeys(&anyDownloaded));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr char kFirstFillOption[] = "--first-fill";

// The first fill of a tree in a program just started: the listing is made,
// then a tree made and shown, then filled, which is measured (processor
// time, the page faults of fresh memory included). Prints "first-fill MS
// FAULTS" and ends.
int firstFill(int argc, char **argv, int projects)
{
    QApplication app(argc, argv);
    const Listing listing(projects);
    QtTreeWidget tree;
    tree.resize(kViewWidth, kViewportHeight);
    tree.show();
    QCoreApplication::processEvents();
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_THREAD, &before);
    const double ms = millisecondsOf([&] { fill(tree, listing, true); });
    getrusage(RUSAGE_THREAD, &after);
    std::printf("%s %.6f %ld\n", kFirstFillOption + 2, ms, after.ru_minflt - before.ru_minflt);
    return 0;
}

// Filling 10,000 rows against 1,000, side by side: the first fill of a tree
// in a newly started program (a process of this benchmark's own per fill,
// so every row lands in memory the program never used, as in the first
// fill of the product view's trees), and filling trees again (cleared
// first, which is not counted), as the product view refills its trees.
void printFillRatio()
{
    constexpr int kRounds = 21;
    constexpr double kGoal = 12;
    QVector<double> faults[2];
    const auto firstFillOf = [&faults](int projects) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(),
                      {QLatin1String(kFirstFillOption), QString::number(projects)});
        process.waitForFinished(-1);
        const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
        faults[projects > 1000] << fields.value(2).toDouble();
        return fields.value(1).toDouble();
    };
    SideBySide::run(kRounds, [&] { return firstFillOf(1000); }, [&] { return firstFillOf(10000); })
        .print("tree fill, first fill after start", "1,000 rows", "10,000 rows", kGoal);
    std::printf("  page faults during the fill, median: %.0f and %.0f\n", SideBySide::median(faults[0]),
                SideBySide::median(faults[1]));

    QtTreeWidget small;
    QtTreeWidget large;
    for (QtTreeWidget *tree : {&small, &large}) {
        tree->resize(kViewWidth, kViewportHeight);
        tree->show();
    }
    const Listing smallListing(1000);
    const Listing largeListing(10000);
    const auto refill = [](QtTreeWidget &tree, const Listing &listing) {
        tree.clear();
        return millisecondsOf([&] { fill(tree, listing, true); });
    };
    refill(small, smallListing); // first fills make the trees' storage
    refill(large, largeListing);
    SideBySide::run(kRounds, [&] { return refill(small, smallListing); }, [&] { return refill(large, largeListing); })
        .print("tree fill, filled before", "1,000 rows", "10,000 rows", kGoal);
}

} // namespace

BENCHMARK(BM_Fill)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintViewport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveAcrossViewport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckedKeysAllTicked)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], kFirstFillOption) == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return firstFill(argc, argv, QByteArray(argv[2]).toInt());
    }
    return runKorvanBenchmarks(argc, argv, printFillRatio);
}
