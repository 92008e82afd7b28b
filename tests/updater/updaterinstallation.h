#pragma once

#include "installationlayout.h"
#include "packagesignature.h"
#include "platform.h"
#include "testsupport.h"

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// Installations for tests that run the built updater (UPDATE_BIN) as a
// whole process, and the signed packages it accepts.

// A version newer than any this installation can have.
inline constexpr char kNewerVersion[] = "255.0.0.0";

// The maker's keys of this test run; the installations trust them.
const PackageSignature::KeyPair &makerKeys();

struct Signing
{
    QString version = QLatin1String(kNewerVersion);
    QString app = QLatin1String(Platform::kMainProgram);
    const PackageSignature::KeyPair *keys = &makerKeys();
    QString notedVersion; // the note's version line; null: the signed version
};

// The note <package>.sig, as the update dialog leaves it beside a package.
bool signNote(const QString &package, const Signing &signing = Signing());

bool writeSignedPackage(const QString &path, const QVector<PackageEntry> &entries, bool stored = false);

// A main program that notes its version, process id and argument count in
// started.txt beside itself; with staysRunning it then stays running.
QByteArray programScript(const QByteArray &version, bool staysRunning);

bool isRunningSleep(qint64 pid);

// A launcher (see Installation::launcher) that runs the updater under umask.
QStringList umaskLauncher(const QString &umask);

// The environment that preloads the cutting library (tests/updater/
// fscutshim.cpp, FSCUT_SHIM) into a program, with its settings as names and
// values (KORVAN_FSCUT_KILL_AT and the like).
QProcessEnvironment fsCutEnvironment(const QProcessEnvironment &base, const QStringList &settings);

// True once the process pid has stopped (SIGSTOP), false when it has ended
// or not stopped within timeoutMs.
bool waitUntilStopped(qint64 pid, int timeoutMs);

// A copy of the updater in an installation whose path has a blank and
// non-ASCII characters (one of them outside Latin-1), beside the old main
// program, a data file and the temp folder.
struct Installation
{
    QTemporaryDir root;
    QString rootPath = QFileInfo(root.path()).canonicalFilePath();
    QString dir = rootPath + QStringLiteral("/Korvan 安装 ü");
    QString temp = dir + QLatin1Char('/') + QLatin1String(kTempDirName);
    QString updater = dir + QLatin1Char('/') + Platform::executableName(Platform::kUpdaterProgram);
    QString program = dir + QLatin1Char('/') + Platform::executableName(Platform::kMainProgram);
    QString log = temp + QStringLiteral("/update.log");
    QString marker = dir + QStringLiteral("/started.txt");
    // A program that starts the updater, with its arguments ahead of the
    // updater's path (a shell that sets a umask first, say); empty: none.
    QStringList launcher;

    Installation();
    ~Installation();
    Installation(const Installation &) = delete;
    Installation &operator=(const Installation &) = delete;

    struct Run
    {
        int exitCode = -1; // -1: crashed or killed
        QByteArray errorOutput;
        QDateTime started;
        QDateTime ended;
    };

    // The environment of a run: the C locale, the least friendly one for the paths.
    static QProcessEnvironment environment();

    // Starts the updater with arguments in env.
    void start(QProcess &process, const QStringList &arguments,
               const QProcessEnvironment &env = environment()) const;
    // Runs it to its end (killed after 30 s).
    Run run(const QStringList &arguments, const QProcessEnvironment &env = environment()) const;

    // Version, process id and argument count noted by the started main program.
    QList<QByteArray> restarted() const;

    // Everything below the root, without what a run is meant to change (the
    // record, and the notes of a restarted program, which may be writing them).
    QStringList snapshot() const;
};
