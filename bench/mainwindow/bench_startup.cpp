// Start-up, each iteration a new process: from starting the process to the
// first paint of its window, for a bare Qt Widgets program showing one
// window and for the main window with a catalogue of 200 files x 50
// products; and for the main window, to the first paint after the catalogue
// has loaded (the 100 ms start timer, the load and the first product's page).
//
// Run: build/bench/mainwindow/bench_startup (offscreen unless QT_QPA_PLATFORM
// says otherwise; the started programs get a temporary home).

#include "benchcatalogue.h"
#include "benchmarkmain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

constexpr int kFiles = 200;
constexpr int kProducts = 50;
constexpr int kIterations = 5;

struct Installation
{
    QTemporaryDir root;
    QString dir;
    bool ready = false;
    Installation()
    {
        dir = root.path() + QStringLiteral("/workspace/Korvan");
        QFile config(dir + QStringLiteral("/config.ini"));
        ready = writeBenchCatalogue(root.path() + QStringLiteral("/workspace/.repo/manifests/sys_groups"), kFiles, kProducts)
                && QDir().mkpath(dir) && QDir().mkpath(root.path() + QStringLiteral("/home"))
                && config.open(QIODevice::WriteOnly)
                && config.write("[Setting]\nAutoLogin=false\nUpdateManifest=false\n") > 0;
    }
};

Installation &installation()
{
    static Installation install;
    return install;
}

// Seconds from start until the program prints line.
double timeUntil(const QString &program, const QStringList &arguments, const QByteArray &line)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = installation().root.path() + QStringLiteral("/home");
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    if (::geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double seconds = -1;
    while (seconds < 0 && process.waitForReadyRead(-1)) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == line) {
                seconds = timer.nsecsElapsed() / 1e9;
                break;
            }
        }
    }
    process.waitForFinished(-1);
    return seconds;
}

void run(benchmark::State &state, const QString &program, const QStringList &arguments, const char *line)
{
    if (!installation().ready) {
        state.SkipWithError("cannot write the catalogue");
        return;
    }
    for (auto _ : state) {
        const double seconds = timeUntil(program, arguments, line);
        if (seconds < 0) {
            state.SkipWithError("the program ended without the line");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_BareWidgetsFirstPaint(benchmark::State &state)
{
    run(state, QStringLiteral(BARE_WIDGETS_PROBE), {}, "first-paint");
}
BENCHMARK(BM_BareWidgetsFirstPaint)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

void BM_MainWindowFirstPaint(benchmark::State &state)
{
    run(state, QStringLiteral(KORVAN_STARTUP_PROBE), {installation().dir}, "first-paint");
}
BENCHMARK(BM_MainWindowFirstPaint)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

void BM_MainWindowCatalogueShown(benchmark::State &state)
{
    run(state, QStringLiteral(KORVAN_STARTUP_PROBE), {installation().dir}, "catalogue-shown");
}
BENCHMARK(BM_MainWindowCatalogueShown)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runKorvanBenchmarks(argc, argv);
}
