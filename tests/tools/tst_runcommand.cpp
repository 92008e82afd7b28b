// The run command (scripts/run.sh) started again while a demo of its folder
// runs: the demo's installation laid out by `cmake --install` as the command
// lays it out, its Korvan started from there as a user starts it, and the
// demo's ports held by its own stand-in, another demo's or another program.
// The command must change nothing (no build, no layout over the running
// executable, no new authority in server/), say what runs, bring the running
// window forward, and end.
#include "instancechannel.h"
#include "startedprogram.h"
#include "startup.h"
#include "treesnapshot.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// How long a started program may take to start or answer, and the run
// command to end; on a loaded machine that takes seconds.
constexpr int kWaitMs = 120000;

enum class Korvan { NotRunning, Running, RunningReplaced };
enum class PortHolder { Nobody, ThisDemo, OtherDemo, OtherProgram };

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Device, inode, size and modification time (to the nanosecond) of each
// file: a file laid out again, even with the same bytes, differs.
QStringList identities(const QStringList &files)
{
    QStringList lines;
    for (const QString &file : files) {
        struct stat status = {};
        if (::lstat(QFile::encodeName(file).constData(), &status) != 0) {
            lines << file + QStringLiteral(" missing");
            continue;
        }
        lines << QStringLiteral("%1 %2:%3 %4 %5.%6")
                     .arg(file)
                     .arg(status.st_dev)
                     .arg(status.st_ino)
                     .arg(status.st_size)
                     .arg(status.st_mtim.tv_sec)
                     .arg(status.st_mtim.tv_nsec);
    }
    return lines;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

Q_DECLARE_METATYPE(Korvan)
Q_DECLARE_METATYPE(PortHolder)

class tst_RunCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demoAlreadyRunning_data();
    void demoAlreadyRunning();

private:
    // Lays the build's programs out in installation as run.sh does; gives
    // the files laid out.
    QStringList install(const QString &installation);
    // The stand-in server serving folder on port, once it listens.
    void startStandin(Program &standin, const QString &folder, quint16 port);
};

void tst_RunCommand::initTestCase()
{
    QVERIFY(QFileInfo(QStringLiteral(KORVAN_RUN_SCRIPT)).isExecutable());
    QVERIFY(QFileInfo(QStringLiteral(KORVAN_BIN)).isExecutable());
}

QStringList tst_RunCommand::install(const QString &installation)
{
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(CMAKE_COMMAND_BIN), {QStringLiteral("--install"), QStringLiteral(KORVAN_BUILD_DIR),
                                                    QStringLiteral("--prefix"), installation});
    if (!cmake.waitForFinished(kWaitMs) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0) {
        qWarning() << "cmake --install failed:" << cmake.readAll();
        return {};
    }
    // "-- Installing: PATH" for each file (a later layout says "Up-to-date"
    // for some).
    QStringList files;
    const QList<QByteArray> lines = cmake.readAll().split('\n');
    for (const QByteArray &line : lines) {
        for (const QByteArray &prefix : {QByteArray("-- Installing: "), QByteArray("-- Up-to-date: ")}) {
            if (line.startsWith(prefix))
                files << QDir::cleanPath(QString::fromUtf8(line.mid(prefix.size())));
        }
    }
    files.sort();
    return files;
}

void tst_RunCommand::startStandin(Program &standin, const QString &folder, quint16 port)
{
    QVERIFY(QDir().mkpath(folder));
    standin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    standin.start(QStringLiteral(KORVAN_STANDIN_BIN),
                  {QStringLiteral("--dir"), folder, QStringLiteral("--port"), QString::number(port)});
    QVERIFY2(standin.waitForStarted(kWaitMs), qPrintable(standin.errorString()));
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += standin.readAllStandardOutput()).startsWith("listening ")
                                 || standin.state() == QProcess::NotRunning,
                             kWaitMs);
    QVERIFY2(output.startsWith("listening "), "the stand-in did not start");
}

void tst_RunCommand::demoAlreadyRunning_data()
{
    QTest::addColumn<Korvan>("korvan");
    QTest::addColumn<PortHolder>("holder");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    const QString running = QStringLiteral("Korvan is already running from");
    QTest::newRow("the demo's Korvan runs") << Korvan::Running << PortHolder::Nobody << 0 << running;
    QTest::newRow("the demo's Korvan and its stand-in run") << Korvan::Running << PortHolder::ThisDemo << 0 << running;
    // As an earlier run command left it, laying the programs out under it.
    QTest::newRow("the demo's Korvan runs a file replaced since")
        << Korvan::RunningReplaced << PortHolder::Nobody << 0 << running;
    QTest::newRow("the demo's stand-in runs without Korvan")
        << Korvan::NotRunning << PortHolder::ThisDemo << 0 << QStringLiteral("the demo's servers already run");
    QTest::newRow("another demo's stand-in holds the port")
        << Korvan::NotRunning << PortHolder::OtherDemo << 1 << QStringLiteral("the demo's ports are taken");
    QTest::newRow("another program holds the git port")
        << Korvan::NotRunning << PortHolder::OtherProgram << 1 << QStringLiteral("the demo's ports are taken");
}

void tst_RunCommand::demoAlreadyRunning()
{
    QFETCH(Korvan, korvan);
    QFETCH(PortHolder, holder);
    QFETCH(int, exitCode);
    QFETCH(QString, says);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Links resolved, as the program and /proc see the folders.
    const QString demo = QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/demo");
    const QString installation = demo + QStringLiteral("/workspace/Korvan");
    const QStringList installed = install(installation);
    QVERIFY(installed.contains(installation + QStringLiteral("/Korvan")));
    QVERIFY(writeFile(installation + QStringLiteral("/config.ini"),
                      "[Setting]\nAutoLogin=false\nUpdateManifest=false\n"));
    // The authority the running demo's program trusts.
    QVERIFY(writeFile(demo + QStringLiteral("/server/ca.pem"), "the running demo's authority\n"));
    const quint16 port = freePort();
    const quint16 gitPort = freePort();
    QVERIFY(port && gitPort && port != gitPort);

    Program running;
    if (korvan != Korvan::NotRunning) {
        running.setProcessChannelMode(QProcess::SeparateChannels);
        running.start(installation + QStringLiteral("/Korvan"), QStringList());
        QVERIFY2(running.waitForStarted(kWaitMs), qPrintable(running.errorString()));
        // A message reaches it once its socket is there.
        const QString socket = InstanceChannel::socketPath(InstanceChannel::channelPath(instanceId(installation)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || running.state() == QProcess::NotRunning, kWaitMs);
        QVERIFY2(running.state() == QProcess::Running, running.errorOutput().constData());
    }
    if (korvan == Korvan::RunningReplaced) {
        QVERIFY(QFile::remove(installation + QStringLiteral("/Korvan")));
        QVERIFY(QFile::copy(QStringLiteral(KORVAN_BIN), installation + QStringLiteral("/Korvan")));
    }
    Program standin;
    QTemporaryDir otherDemo;
    QTcpServer otherProgram;
    qint64 holderPid = 0;
    switch (holder) {
    case PortHolder::Nobody:
        break;
    case PortHolder::ThisDemo:
        startStandin(standin, demo + QStringLiteral("/server"), port);
        holderPid = standin.processId();
        break;
    case PortHolder::OtherDemo:
        startStandin(standin, otherDemo.path() + QStringLiteral("/server"), port);
        holderPid = standin.processId();
        break;
    case PortHolder::OtherProgram:
        QVERIFY(otherProgram.listen(QHostAddress::LocalHost, gitPort));
        holderPid = QCoreApplication::applicationPid();
        break;
    }
    if (QTest::currentTestFailed())
        return;
    const QStringList filesBefore = identities(installed);
    const QStringList serverBefore = treeSnapshot(demo + QStringLiteral("/server"), SnapshotTimes::With);

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVAN_BUILD_DIR"), QStringLiteral(KORVAN_BUILD_DIR));
    environment.insert(QStringLiteral("KORVAN_DEMO_DIR"), demo);
    environment.insert(QStringLiteral("KORVAN_DEMO_PORT"), QString::number(port));
    environment.insert(QStringLiteral("KORVAN_DEMO_GIT_PORT"), QString::number(gitPort));
    // Should it lay a demo out after all, a small one.
    environment.insert(QStringLiteral("KORVAN_DEMO_SMALL"), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(KORVAN_RUN_SCRIPT), QStringList());
    QVERIFY(run.waitForFinished(kWaitMs));
    const QString output = QString::fromUtf8(run.readAll());

    QVERIFY2(output.contains(says), qPrintable(output));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), exitCode);
    QCOMPARE(identities(installed), filesBefore);
    QCOMPARE(treeSnapshot(demo + QStringLiteral("/server"), SnapshotTimes::With), serverBefore);
    if (korvan == Korvan::NotRunning) {
        // Says what holds the port.
        QVERIFY2(output.contains(QStringLiteral("pid %1").arg(holderPid)), qPrintable(output));
        return;
    }
    QVERIFY2(output.contains(installation), qPrintable(output));
    // The second start it made brought the running window forward.
    QTRY_VERIFY_WITH_TIMEOUT(running.errorOutput().contains("activation requested"), kWaitMs);
    QCOMPARE(running.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(tst_RunCommand)
#include "tst_runcommand.moc"
