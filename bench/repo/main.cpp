// Repository tool timings against the offline fixture:
//   1. `repo sync` of one project against `git clone` of the same bare
//      repository (median of several fresh runs each; the goal is a ratio of
//      at most 1.5);
//   2. `repo list -a` over a manifest of 5,000 projects.
// Run by hand: build/bench/repo/bench_repo
#include "repofixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kRuns = 7;
constexpr int kListRuns = 15;
constexpr int kProjectFiles = 1500;
constexpr int kFileBytes = 4096;
constexpr int kListedProjects = 5000;
constexpr double kGoalRatio = 1.5;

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

bool timeSync(QTextStream &out)
{
    QTemporaryDir dir;
    RepoFixture fixture(dir.path());
    RepoFixture::Project project;
    project.name = QStringLiteral("bench/board-sdk");
    project.path = QStringLiteral("bench/board sdk");
    project.groups = QStringList{QStringLiteral("bench")};
    QRandomGenerator random(42);
    for (int i = 0; i < kProjectFiles; ++i)
        project.files.insert(QStringLiteral("src/dir%1/file%2.c").arg(i % 40).arg(i), pseudoText(random, kFileBytes));
    fixture.addProject(project);
    if (!fixture.build())
        return fail(fixture.errorString());

    QVector<double> sync;
    QVector<double> clone;
    for (int run = 0; run < kRuns; ++run) {
        const QString workspace = dir.path() + QStringLiteral("/ws%1").arg(run);
        QDir().mkpath(workspace);
        if (fixture.runTool({QStringLiteral("init"), QStringLiteral("-u"), fixture.manifestUrl(), QStringLiteral("-b"),
                             QLatin1String(RepoFixture::kManifestBranch)},
                            nullptr, nullptr, workspace)
            != 0)
            return fail(QStringLiteral("repo init failed"));
        QElapsedTimer timer;
        timer.start();
        if (fixture.runTool({QStringLiteral("sync"), QStringLiteral("--detach"), QStringLiteral("--force-sync"),
                             QStringLiteral("--no-repo-verify"), QStringLiteral("--no-clone-bundle"), project.name},
                            nullptr, nullptr, workspace)
            != 0)
            return fail(QStringLiteral("repo sync failed"));
        sync << timer.nsecsElapsed() / 1e6;

        QProcess git;
        timer.start();
        git.start(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--"),
                                          fixture.projectUrl(project.name),
                                          dir.path() + QStringLiteral("/clone%1").arg(run)});
        if (!git.waitForFinished(-1) || git.exitCode() != 0)
            return fail(QStringLiteral("git clone failed"));
        clone << timer.nsecsElapsed() / 1e6;
    }
    const double ratio = median(sync) / median(clone);
    out << QStringLiteral("repo sync of one project (%1 files, %2 KiB): median %3 ms over %4 runs\n")
               .arg(kProjectFiles).arg(kProjectFiles * kFileBytes / 1024).arg(median(sync), 0, 'f', 1).arg(kRuns);
    out << QStringLiteral("git clone of the same bare repository:       median %1 ms\n").arg(median(clone), 0, 'f', 1);
    out << QStringLiteral("sync / clone ratio: %1 (goal: at most %2) %3\n")
               .arg(ratio, 0, 'f', 2).arg(kGoalRatio, 0, 'f', 1).arg(ratio <= kGoalRatio ? "met" : "MISSED");
    return true;
}

bool timeList(QTextStream &out)
{
    QTemporaryDir dir;
    RepoFixture fixture(dir.path());
    for (int i = 0; i < kListedProjects; ++i) {
        RepoFixture::Project project;
        project.name = QStringLiteral("group%1/project%2").arg(i % 50).arg(i);
        project.path = QStringLiteral("boards/group%1/project %2").arg(i % 50).arg(i);
        project.groups = QStringList{QStringLiteral("group%1").arg(i % 50)};
        project.withRepository = false;
        fixture.addProject(project);
    }
    if (!fixture.build() || !fixture.initWorkspace())
        return fail(QStringLiteral("fixture or repo init failed: ") + fixture.errorString());

    QVector<double> list;
    QByteArray output;
    for (int run = 0; run < kListRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (fixture.runTool({QStringLiteral("list"), QStringLiteral("-a")}, &output) != 0)
            return fail(QStringLiteral("repo list failed"));
        list << timer.nsecsElapsed() / 1e6;
    }
    out << QStringLiteral("repo list -a over %1 projects (%2 lines): median %3 ms over %4 runs\n")
               .arg(kListedProjects).arg(output.count('\n')).arg(median(list), 0, 'f', 1).arg(kListRuns);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    return timeSync(out) && timeList(out) ? 0 : 1;
}
