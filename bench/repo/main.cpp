// Repository tool timings against the offline fixture, each a ratio of two
// figures measured side by side in one run (medians; runs interleaved so a
// change of machine load falls on both):
//   1. `repo sync` of one project against `git clone` of the same bare
//      repository, for a project of one file (goal: at most 1.5) and one of
//      1,500 files (goal: at most 1.3);
//   2. `repo list -a` over 5,000 projects against 50 projects (goal: at most
//      2), and over 50 projects against the tool doing nothing, `repo help`
//      (goal: at most 2).
// Run by hand: build/bench/repo/bench_repo [--quick]
#include "repofixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kFileBytes = 4096;
constexpr int kLargeProjectFiles = 1500;
constexpr int kSmallListProjects = 50;
constexpr int kLargeListProjects = 5000;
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

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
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

// Milliseconds that step takes; negative when it fails.
double timed(const std::function<bool()> &step)
{
    QElapsedTimer timer;
    timer.start();
    return step() ? timer.nsecsElapsed() / 1e6 : -1;
}

void printRatio(QTextStream &out, const QString &what, double ratio, double goal)
{
    out << QStringLiteral("%1: %2 (goal: at most %3) %4\n")
               .arg(what)
               .arg(ratio, 0, 'f', 2)
               .arg(goal, 0, 'f', 1)
               .arg(ratio <= goal ? "met" : "MISSED");
}

bool timeSync(QTextStream &out, int files, int runs, double goal)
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
    if (!fixture.build())
        return fail(fixture.errorString());

    QVector<double> sync;
    QVector<double> clone;
    for (int run = 0; run < runs; ++run) {
        const QString workspace = dir.path() + QStringLiteral("/ws%1").arg(run);
        QDir().mkpath(workspace);
        if (fixture.runTool({QStringLiteral("init"), QStringLiteral("-u"), fixture.manifestUrl(), QStringLiteral("-b"),
                             QLatin1String(RepoFixture::kManifestBranch)},
                            nullptr, nullptr, workspace)
            != 0)
            return fail(QStringLiteral("repo init failed"));
        sync << timed([&] {
            return fixture.runTool({QStringLiteral("sync"), QStringLiteral("--detach"), QStringLiteral("--force-sync"),
                                    QStringLiteral("--no-repo-verify"), QStringLiteral("--no-clone-bundle"),
                                    project.name},
                                   nullptr, nullptr, workspace)
                == 0;
        });
        clone << timed([&] {
            QProcess git;
            git.start(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--"),
                                              fixture.projectUrl(project.name),
                                              dir.path() + QStringLiteral("/clone%1").arg(run)});
            return git.waitForFinished(-1) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
        });
        if (sync.last() < 0 || clone.last() < 0)
            return fail(QStringLiteral("repo sync or git clone failed"));
    }
    out << QStringLiteral("repo sync of one project (%1 files, %2 KiB): median %3 ms over %4 runs\n")
               .arg(files).arg(files * kFileBytes / 1024).arg(median(sync), 0, 'f', 1).arg(runs);
    out << QStringLiteral("git clone of the same bare repository:       median %1 ms\n").arg(median(clone), 0, 'f', 1);
    printRatio(out, QStringLiteral("sync / clone ratio (%1 files)").arg(files), median(sync) / median(clone), goal);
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
    if (!fixture->build() || !fixture->initWorkspace()) {
        fail(QStringLiteral("fixture or repo init failed: ") + fixture->errorString());
        return nullptr;
    }
    return fixture;
}

bool timeList(QTextStream &out, int runs)
{
    QTemporaryDir dir;
    const auto small = listFixture(dir.filePath(QStringLiteral("small")), kSmallListProjects);
    const auto large = listFixture(dir.filePath(QStringLiteral("large")), kLargeListProjects);
    if (!small || !large)
        return false;

    const auto lines = [](const RepoFixture &fixture, int expected) {
        QByteArray output;
        return fixture.runTool({QStringLiteral("list"), QStringLiteral("-a")}, &output) == 0
            && output.count('\n') == expected;
    };
    QVector<double> help;
    QVector<double> listSmall;
    QVector<double> listLarge;
    for (int run = 0; run < runs; ++run) {
        help << timed([&] { return small->runTool({QStringLiteral("help")}) == 0; });
        listSmall << timed([&] { return lines(*small, kSmallListProjects); });
        listLarge << timed([&] { return lines(*large, kLargeListProjects); });
        if (help.last() < 0 || listSmall.last() < 0 || listLarge.last() < 0)
            return fail(QStringLiteral("repo help or repo list failed"));
    }
    out << QStringLiteral("repo help (the tool doing nothing): median %1 ms over %2 runs\n")
               .arg(median(help), 0, 'f', 1).arg(runs);
    for (const auto &[count, times] : {std::pair{kSmallListProjects, &listSmall}, {kLargeListProjects, &listLarge}})
        out << QStringLiteral("repo list -a over %1 projects: median %2 ms\n").arg(count).arg(median(*times), 0, 'f', 1);
    printRatio(out, QStringLiteral("list %1 / list %2 projects").arg(kLargeListProjects).arg(kSmallListProjects),
               median(listLarge) / median(listSmall), kListGrowthGoal);
    printRatio(out, QStringLiteral("list %1 projects / help").arg(kSmallListProjects), median(listSmall) / median(help),
               kListStartGoal);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Settings settings;
    if (app.arguments().contains(QStringLiteral("--quick")))
        settings = Settings{5, 3, 7};
    QTextStream out(stdout);
    const std::function<bool()> parts[] = {
        [&] { return timeList(out, settings.listRuns); },
        [&] { return timeSync(out, 1, settings.smallSyncRuns, kSmallSyncGoal); },
        [&] { return timeSync(out, kLargeProjectFiles, settings.largeSyncRuns, kLargeSyncGoal); },
    };
    for (const auto &part : parts) {
        if (!part())
            return 1;
        out.flush();
    }
    return 0;
}
