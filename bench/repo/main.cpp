// Repository tool timings against the offline fixture, each a ratio of two
// figures measured side by side in one run: the two sides alternate (A, B,
// A, B ...) after one untimed round that brings both to the same warm state
// (the tool, git and the manifest in the page cache), so a change of machine
// load falls on both; each figure is printed as its median with the
// quartiles as spread, each ratio as the ratio of the medians with the
// quartiles of the ratios of the rounds:
//   1. `repo sync` of one project against `git clone` of the same bare
//      repository, for a project of one file (goal: at most 1.5), both with
//      a manifest checkout updated just before and with one updated over a
//      minute ago (which the sync asks the server about first), and for a
//      project of 1,500 files (goal: at most 1.3);
//   2. `repo list -a` over 5,000 projects against 50 projects (goal: at most
//      2), and over 50 projects against the tool doing nothing, `repo help`
//      (goal: at most 2); over 20,000 and 50,000 projects against 50 (no
//      goal: how the cost grows with the project count).
// The tool runs installed in the workspace, as the program runs it, so its
// checks against its own installation are part of every figure.
// Run by hand: build/bench/repo/bench_repo [--quick] [--list | --sync]
#include "repofixture.h"
#include "repotool.h"
#include "repoworkspace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kFileBytes = 4096;
constexpr int kLargeProjectFiles = 1500;
constexpr int kSmallListProjects = 50;
constexpr int kLargeListProjects = 5000;
constexpr int kHugeListProjects[] = {20000, 50000};
constexpr double kSmallSyncGoal = 1.5;
constexpr double kLargeSyncGoal = 1.3;
constexpr double kListGrowthGoal = 2.0;
constexpr double kListStartGoal = 2.0;

struct Settings
{
    int smallSyncRuns = 15;
    int largeSyncRuns = 7;
    int listRuns = 21;
};

// The value at fraction (0 to 1) of the sorted values.
double quantile(QVector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.at(qBound(0, int(fraction * (values.size() - 1) + 0.5), values.size() - 1));
}

double median(const QVector<double> &values)
{
    return quantile(values, 0.5);
}

// "median<unit> (quartiles low-high)" of values.
QString spread(const QVector<double> &values, int decimals, const QString &unit = QString())
{
    return QStringLiteral("%1%2 (quartiles %3-%4)")
        .arg(median(values), 0, 'f', decimals)
        .arg(unit)
        .arg(quantile(values, 0.25), 0, 'f', decimals)
        .arg(quantile(values, 0.75), 0, 'f', decimals);
}

// Wall-clock and processor time of one step (processor time of the processes
// it started and waited for, with their own children: git's included).
// Processor time hardly depends on how busy the machine is, so it backs up
// wall-clock ratios taken on a loaded machine.
struct Timings
{
    QVector<double> wall;
    QVector<double> cpu;

    double wallMedian() const { return median(wall); }
    double cpuMedian() const { return median(cpu); }
};

double childCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Adds the step's times to *timings; false when it fails.
bool timed(Timings *timings, const std::function<bool()> &step)
{
    const double cpuBefore = childCpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    if (!step())
        return false;
    timings->wall << timer.nsecsElapsed() / 1e6;
    timings->cpu << childCpuMilliseconds() - cpuBefore;
    return true;
}

QByteArray pseudoText(QRandomGenerator &random, int bytes)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789 \n";
    QByteArray text(bytes, Qt::Uninitialized);
    for (char &c : text)
        c = alphabet[random.bounded(int(sizeof alphabet - 1))];
    return text;
}

bool fail(const QString &message)
{
    QTextStream(stderr) << "error: " << message << '\n';
    return false;
}

QString milliseconds(const Timings &timings)
{
    const QString unit = QStringLiteral(" ms");
    return QStringLiteral("median %1, processor %2").arg(spread(timings.wall, 1, unit), spread(timings.cpu, 1, unit));
}

// a and b were timed in the same rounds. A goal of 0 is none.
void printRatio(QTextStream &out, const QString &what, const Timings &a, const Timings &b, double goal)
{
    const double ratio = a.wallMedian() / b.wallMedian();
    QVector<double> rounds;
    for (int round = 0; round < std::min(a.wall.size(), b.wall.size()); ++round)
        rounds << a.wall.at(round) / b.wall.at(round);
    const QString verdict = goal > 0 ? QStringLiteral(" (goal: at most %1) %2")
                                           .arg(goal, 0, 'f', 1)
                                           .arg(ratio <= goal ? "met" : "MISSED")
                                     : QString();
    out << QStringLiteral("%1: %2%3; by round %4; processor time %5\n")
               .arg(what)
               .arg(ratio, 0, 'f', 2)
               .arg(verdict)
               .arg(spread(rounds, 2))
               .arg(a.cpuMedian() / b.cpuMedian(), 0, 'f', 2);
}

// How recently the workspace's manifest checkout was brought up to date when
// a project is synced: just now (a queue of downloads, one after the other)
// or longer ago than the tool takes as fresh (a download started a while
// after the catalogue's update), when the sync first asks whether the
// manifest has changed.
enum class ManifestAge { JustUpdated, OverAMinute };

// Times `repo sync` of one project of files files, once for each manifest
// age, against `git clone` of the same bare repository, all in the same
// rounds.
bool timeSync(QTextStream &out, int files, int runs, double goal, const QVector<ManifestAge> &ages)
{
    QTemporaryDir dir;
    RepoFixture fixture(dir.path());
    RepoFixture::Project project;
    project.name = QStringLiteral("bench/board-sdk");
    project.path = QStringLiteral("bench/board sdk");
    project.groups = QStringList{QStringLiteral("bench")};
    QRandomGenerator random(42);
    for (int i = 0; i < files; ++i)
        project.files.insert(QStringLiteral("src/dir%1/file%2.c").arg(i % 40).arg(i), pseudoText(random, kFileBytes));
    fixture.addProject(project);
    if (!fixture.build() || !fixture.useInstalledTool())
        return fail(fixture.errorString());

    QVector<Timings> syncs(ages.size());
    Timings clone;
    // Run 0 is untimed: it leaves every side as warm as the others.
    for (int run = 0; run <= runs; ++run) {
        Timings warmUp;
        const auto time = [&](Timings *timings) { return run == 0 ? &warmUp : timings; };
        for (int side = 0; side < ages.size(); ++side) {
            const QString workspace = dir.path() + QStringLiteral("/ws%1-%2").arg(run).arg(side);
            QDir().mkpath(workspace);
            if (fixture.runTool({QStringLiteral("init"), QStringLiteral("-u"), fixture.manifestUrl(),
                                 QStringLiteral("-b"), QLatin1String(RepoFixture::kManifestBranch)},
                                nullptr, nullptr, workspace)
                != 0)
                return fail(QStringLiteral("repo init failed"));
            if (ages.at(side) == ManifestAge::OverAMinute) {
                QFile stamp(RepoWorkspace(workspace).manifestStampFile());
                const qint64 updated = QDateTime::currentMSecsSinceEpoch() - RepoTool::kManifestFreshMs - 1000;
                if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    || stamp.write(QByteArray::number(updated)) <= 0)
                    return fail(QStringLiteral("cannot age the manifest of ") + workspace);
            }
            const bool synced = timed(time(&syncs[side]), [&] {
                return fixture.runTool({QStringLiteral("sync"), QStringLiteral("--detach"),
                                        QStringLiteral("--force-sync"), QStringLiteral("--no-repo-verify"),
                                        QStringLiteral("--no-clone-bundle"), project.name},
                                       nullptr, nullptr, workspace)
                    == 0;
            });
            if (!synced)
                return fail(QStringLiteral("repo sync failed"));
        }
        const bool cloned = timed(time(&clone), [&] {
            QProcess git;
            git.start(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--"),
                                              fixture.projectUrl(project.name),
                                              dir.path() + QStringLiteral("/clone%1").arg(run)});
            return git.waitForFinished(-1) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
        });
        if (!cloned)
            return fail(QStringLiteral("git clone failed"));
    }
    const auto ageText = [](ManifestAge age) {
        return age == ManifestAge::JustUpdated ? QStringLiteral("manifest just updated")
                                               : QStringLiteral("manifest updated over a minute ago");
    };
    for (int side = 0; side < ages.size(); ++side)
        out << QStringLiteral("repo sync of one project (%1 files, %2 KiB; %3): %4 over %5 runs\n")
                   .arg(files)
                   .arg(files * kFileBytes / 1024)
                   .arg(ageText(ages.at(side)), milliseconds(syncs.at(side)))
                   .arg(runs);
    out << QStringLiteral("git clone of the same bare repository: %1\n").arg(milliseconds(clone));
    for (int side = 0; side < ages.size(); ++side)
        printRatio(out, QStringLiteral("sync / clone ratio (%1 files; %2)").arg(files).arg(ageText(ages.at(side))),
                   syncs.at(side), clone, goal);
    return true;
}

// A workspace whose manifest declares count projects (no repositories).
std::unique_ptr<RepoFixture> listFixture(const QString &root, int count)
{
    QDir().mkpath(root);
    auto fixture = std::make_unique<RepoFixture>(root);
    for (int i = 0; i < count; ++i) {
        RepoFixture::Project project;
        project.name = QStringLiteral("group%1/project%2").arg(i % 50).arg(i);
        project.path = QStringLiteral("boards/group%1/project %2").arg(i % 50).arg(i);
        project.groups = QStringList{QStringLiteral("group%1").arg(i % 50)};
        project.withRepository = false;
        fixture->addProject(project);
    }
    if (!fixture->build() || !fixture->useInstalledTool() || !fixture->initWorkspace()) {
        fail(QStringLiteral("fixture or repo init failed: ") + fixture->errorString());
        return nullptr;
    }
    return fixture;
}

// Times one list -a of each fixture in every round, all in turn, and before
// them `repo help` when help is given.
bool timeListRounds(const std::vector<const RepoFixture *> &fixtures, const std::vector<int> &counts, int runs,
                    QVector<Timings> *listed, Timings *help)
{
    const auto lines = [](const RepoFixture &fixture, int expected) {
        QByteArray output;
        return fixture.runTool({QStringLiteral("list"), QStringLiteral("-a")}, &output) == 0
            && output.count('\n') == expected;
    };
    listed->fill(Timings(), int(fixtures.size()));
    // Round 0 is untimed: it leaves every side as warm as the others.
    for (int round = 0; round <= runs; ++round) {
        Timings warmUp;
        const auto time = [&](Timings *timings) { return round == 0 ? &warmUp : timings; };
        if (help && !timed(time(help), [&] { return fixtures.front()->runTool({QStringLiteral("help")}) == 0; }))
            return fail(QStringLiteral("repo help failed"));
        for (size_t side = 0; side < fixtures.size(); ++side) {
            if (!timed(time(&(*listed)[int(side)]), [&] { return lines(*fixtures.at(side), counts.at(side)); }))
                return fail(QStringLiteral("repo list failed"));
        }
    }
    return true;
}

bool timeList(QTextStream &out, int runs)
{
    QTemporaryDir dir;
    const std::vector<int> counts{kSmallListProjects, kLargeListProjects, kHugeListProjects[0], kHugeListProjects[1]};
    std::vector<std::unique_ptr<RepoFixture>> fixtures;
    for (const int count : counts) {
        fixtures.push_back(listFixture(dir.filePath(QStringLiteral("list%1").arg(count)), count));
        if (!fixtures.back())
            return false;
    }
    const RepoFixture *small = fixtures.at(0).get();

    // The goals' sides alone in their rounds: the large listings would
    // change what the small one costs beside them.
    Timings help;
    QVector<Timings> goalSides;
    if (!timeListRounds({small, fixtures.at(1).get()}, {counts.at(0), counts.at(1)}, runs, &goalSides, &help))
        return false;
    out << QStringLiteral("repo help (the tool doing nothing): %1 over %2 runs\n").arg(milliseconds(help)).arg(runs);
    for (int side = 0; side < 2; ++side)
        out << QStringLiteral("repo list -a over %1 projects: %2\n").arg(counts.at(side)).arg(milliseconds(goalSides.at(side)));
    printRatio(out, QStringLiteral("list %1 / list %2 projects").arg(kLargeListProjects).arg(kSmallListProjects),
               goalSides.at(1), goalSides.at(0), kListGrowthGoal);
    printRatio(out, QStringLiteral("list %1 projects / help").arg(kSmallListProjects), goalSides.at(0), help,
               kListStartGoal);

    // How the cost grows further, in rounds of their own with the small one.
    QVector<Timings> growthSides;
    if (!timeListRounds({small, fixtures.at(2).get(), fixtures.at(3).get()}, {counts.at(0), counts.at(2), counts.at(3)},
                        runs, &growthSides, nullptr))
        return false;
    for (int side = 1; side < growthSides.size(); ++side) {
        out << QStringLiteral("repo list -a over %1 projects: %2\n").arg(counts.at(side + 1)).arg(milliseconds(growthSides.at(side)));
        printRatio(out, QStringLiteral("list %1 / list %2 projects").arg(counts.at(side + 1)).arg(kSmallListProjects),
                   growthSides.at(side), growthSides.at(0), 0);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    Settings settings;
    if (arguments.contains(QStringLiteral("--quick")))
        settings = Settings{5, 3, 7};
    const bool onlyList = arguments.contains(QStringLiteral("--list"));
    const bool onlySync = arguments.contains(QStringLiteral("--sync"));
    QTextStream out(stdout);
    const std::function<bool()> parts[] = {
        [&] { return onlySync || timeList(out, settings.listRuns); },
        [&] {
            return onlyList
                || timeSync(out, 1, settings.smallSyncRuns, kSmallSyncGoal,
                            {ManifestAge::JustUpdated, ManifestAge::OverAMinute});
        },
        [&] {
            return onlyList
                || timeSync(out, kLargeProjectFiles, settings.largeSyncRuns, kLargeSyncGoal,
                            {ManifestAge::JustUpdated});
        },
    };
    for (const auto &part : parts) {
        if (!part())
            return 1;
        out.flush();
    }
    return 0;
}
