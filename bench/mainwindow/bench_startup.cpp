// Start-up, each start a new process: from starting the process to the first
// paint of its window, for a bare Qt Widgets program showing one window and
// for the main window with a catalogue of 200 files x 50 products; and for
// the main window, to the first paint after the catalogue has loaded (the
// 100 ms start timer, the load and the first product).
//
// Before the timed benchmarks it prints, from starts taken in turn:
// - the median time to first paint of the bare program, of the same program
//   only linked with Qt WebEngine (the cost of loading its libraries), of
//   the main window, of the main window on an installation that names
//   certificate authorities of its own (deploy.ini's TrustedCaFile, as the
//   demo's and any installation with its own authority), and of the main
//   window with the web engine started before the window (as if the program
//   set up the engine in main), with their ratios to the bare program;
// - side by side, from the same starts: the main window against the bare
//   program, and the main window with TrustedCaFile against without;
// - the web engine's helper processes (QtWebEngineProcess) below the
//   program at its first paint and once the catalogue is shown;
// - the memory of the whole process tree at rest (RSS and PSS, summed over
//   the program and every process below it) for the same three programs.
//
// Run: build/bench/mainwindow/bench_startup (offscreen unless QT_QPA_PLATFORM
// says otherwise; the started programs get a temporary home). Under xvfb-run
// with QT_QPA_PLATFORM=xcb the figures include a real X server.

#include "benchcatalogue.h"
#include "benchmarkmain.h"
#include "processtree.h"
#include "sidebyside.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kFiles = 200;
constexpr int kProducts = 50;
constexpr int kIterations = 5;
// Starts per program for the printed medians and ratios: enough that the
// ratio of two programs doing the same work (with and without TrustedCaFile)
// stays within a few hundredths of 1 from run to run on a busy machine.
constexpr int kRuns = 31;
constexpr double kFirstPaintGoal = 2;
// The installation's own authorities may not slow the first paint down.
constexpr double kTrustedCaGoal = 1.1;
// At rest: the tree's memory is read until two readings this far apart
// differ by less than 1 %, for at most kSettleLimitMs.
constexpr int kSettleStepMs = 250;
constexpr int kSettleLimitMs = 10000;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An authority made for the benchmark (openssl), as an installation's
// TrustedCaFile would name one.
bool makeAuthority(const QString &dir)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days",
                   "2", "-subj", "/CN=Korvan benchmark authority", "-keyout", "ca.key", "-out", "ca.pem"});
    return openssl.waitForFinished(-1) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// Two installations in one workspace with the catalogue: dir, and
// trustingDir, whose deploy.ini names an authority of its own.
struct Installation
{
    QTemporaryDir root;
    QString dir;
    QString trustingDir;
    bool ready = false;
    Installation()
    {
        const QString workspace = root.path() + QStringLiteral("/workspace");
        dir = workspace + QStringLiteral("/Korvan");
        trustingDir = workspace + QStringLiteral("/KorvanTrusting");
        const QByteArray config = "[Setting]\nAutoLogin=false\nUpdateManifest=false\n";
        ready = writeBenchCatalogue(workspace + QStringLiteral("/.repo/manifests/sys_groups"), kFiles, kProducts)
                && QDir().mkpath(dir) && QDir().mkpath(trustingDir) && QDir().mkpath(root.path() + QStringLiteral("/home"))
                && writeFile(dir + QStringLiteral("/config.ini"), config)
                && writeFile(trustingDir + QStringLiteral("/config.ini"), config) && makeAuthority(trustingDir)
                && writeFile(trustingDir + QStringLiteral("/deploy.ini"), "[Deployment]\nTrustedCaFile=ca.pem\n");
    }
};

Installation &installation()
{
    static Installation install;
    return install;
}

// One started probe. It ends when its standard input is closed (--stay) or
// by itself; the destructor waits for that.
class Probe
{
public:
    Probe(const QString &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString home = installation().root.path() + QStringLiteral("/home");
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        if (::geteuid() == 0)
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_timer.start();
        m_process.start(program, arguments);
    }
    ~Probe()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
    }

    // Seconds from start until the program printed line (alone, or followed
    // by a space and a number, kept as value()); -1 when it ended first.
    double waitFor(const QByteArray &line)
    {
        while (m_process.canReadLine() || m_process.waitForReadyRead(-1)) {
            while (m_process.canReadLine()) {
                const QByteArray read = m_process.readLine().trimmed();
                if (read == line || read.startsWith(line + ' ')) {
                    m_value = read.mid(line.size()).trimmed().toDouble();
                    return m_timer.nsecsElapsed() / 1e9;
                }
            }
        }
        return -1;
    }
    // The number printed with the last line waited for (0 without one).
    double value() const { return m_value; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QElapsedTimer m_timer;
    double m_value = 0;
};

QString bareProgram()
{
    return QStringLiteral(BARE_WIDGETS_PROBE);
}
QString mainProgram()
{
    return QStringLiteral(KORVAN_STARTUP_PROBE);
}
const QString kEngineAtStart = QStringLiteral("--engine-at-start");
const QString kStay = QStringLiteral("--stay");

double timeUntil(const QString &program, const QStringList &arguments, const QByteArray &line,
                 double *value = nullptr)
{
    Probe probe(program, arguments);
    const double seconds = probe.waitFor(line);
    if (value)
        *value = probe.value();
    return seconds;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n == 0 ? -1 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The tree's memory once it has stopped growing.
TreeMemory memoryAtRest(qint64 pid)
{
    TreeMemory last = treeMemory(pid);
    for (int waited = 0; waited < kSettleLimitMs; waited += kSettleStepMs) {
        QThread::msleep(kSettleStepMs);
        const TreeMemory now = treeMemory(pid);
        const bool settled = std::abs(now.pssKib - last.pssKib) * 100 < std::max<qint64>(last.pssKib, 1);
        last = now;
        if (settled)
            break;
    }
    return last;
}

struct Variant
{
    const char *name;
    QString program;
    QStringList arguments;
    // Printed once the program is fully up, after "first-paint"; none for
    // the bare program, which is up at its paint.
    QByteArray upLine;
};

void printFigures()
{
    if (!installation().ready) {
        std::printf("cannot write the catalogue\n");
        return;
    }
    const QString dir = installation().dir;
    enum { Bare, BareWebEngine, Main, MainTrusting, MainEngineAtStart };
    const Variant variants[] = {
        {"bare Qt Widgets program", bareProgram(), {}, {}},
        {"bare, linked with Qt WebEngine", QStringLiteral(BARE_WEBENGINE_PROBE), {}, {}},
        {"main window", mainProgram(), {dir}, "catalogue-shown"},
        {"main window, TrustedCaFile", mainProgram(), {installation().trustingDir}, "catalogue-shown"},
        {"main window, engine at start", mainProgram(), {dir, kEngineAtStart}, "catalogue-shown"},
    };
    constexpr int kVariants = int(sizeof variants / sizeof variants[0]);

    // In turn, so that a change in the machine's load touches every program alike.
    QVector<double> firstPaint[kVariants];
    QVector<double> processorTime[kVariants]; // ms the process used until its first paint
    for (int run = 0; run < kRuns; ++run) {
        for (int v = 0; v < kVariants; ++v) {
            double cpuNs = 0;
            firstPaint[v].append(timeUntil(variants[v].program, variants[v].arguments, "first-paint", &cpuNs));
            processorTime[v].append(cpuNs / 1e6);
        }
    }
    const double bare = median(firstPaint[Bare]);
    std::printf("First paint, median of %d starts (catalogue of %d files x %d products):\n", kRuns, kFiles, kProducts);
    for (int v = 0; v < kVariants; ++v) {
        const double seconds = median(firstPaint[v]);
        std::printf("  %-31s %8.1f ms  %5.2f x bare\n", variants[v].name, seconds * 1000, seconds / bare);
    }
    // The goal: the main window's starts against the bare program's, each
    // a new process, taken in turn; by the wall clock, and by the processor
    // time the process used from exec to its first paint (all threads),
    // which waits for a processor on a busy machine do not inflate.
    const auto sideBySide = [&](int first, int second, bool wallClock) {
        SideBySide pair;
        for (int run = 0; run < kRuns; ++run) {
            pair.first << (wallClock ? firstPaint[first].at(run) * 1000 : processorTime[first].at(run));
            pair.second << (wallClock ? firstPaint[second].at(run) * 1000 : processorTime[second].at(run));
        }
        return pair;
    };
    sideBySide(Bare, Main, true)
        .print("exec to first paint, wall clock", "bare Qt Widgets window", "main window", kFirstPaintGoal);
    sideBySide(Bare, Main, false)
        .print("exec to first paint, processor time", "bare Qt Widgets window", "main window", kFirstPaintGoal);
    sideBySide(Main, MainTrusting, true)
        .print("TrustedCaFile, wall clock", "main window", "with TrustedCaFile", kTrustedCaGoal);
    sideBySide(Main, MainTrusting, false)
        .print("TrustedCaFile, processor time", "main window", "with TrustedCaFile", kTrustedCaGoal);

    std::printf("At rest, with web-engine helpers (%s) below the program:\n", qPrintable(kWebEngineHelper));
    for (const Variant &variant : variants) {
        Probe probe(variant.program, variant.arguments + QStringList{kStay});
        if (probe.waitFor("first-paint") < 0) {
            std::printf("  %-31s ended before its first paint\n", variant.name);
            continue;
        }
        const int helpersAtPaint = countDescendantsRunning(probe.pid(), kWebEngineHelper);
        if (!variant.upLine.isEmpty() && probe.waitFor(variant.upLine) < 0) {
            std::printf("  %-31s ended before it was up\n", variant.name);
            continue;
        }
        const TreeMemory memory = memoryAtRest(probe.pid());
        std::printf("  %-31s helpers at first paint %d, at rest %d; %d processes, RSS %6.1f MiB, PSS %6.1f MiB\n",
                    variant.name, helpersAtPaint, countDescendantsRunning(probe.pid(), kWebEngineHelper),
                    memory.processes, memory.rssKib / 1024.0, memory.pssKib / 1024.0);
    }
    std::fflush(stdout);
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
    run(state, bareProgram(), {}, "first-paint");
}
BENCHMARK(BM_BareWidgetsFirstPaint)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

void BM_MainWindowFirstPaint(benchmark::State &state)
{
    run(state, mainProgram(), {installation().dir}, "first-paint");
}
BENCHMARK(BM_MainWindowFirstPaint)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

void BM_MainWindowCatalogueShown(benchmark::State &state)
{
    run(state, mainProgram(), {installation().dir}, "catalogue-shown");
}
BENCHMARK(BM_MainWindowCatalogueShown)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runKorvanBenchmarks(argc, argv, printFigures);
}
