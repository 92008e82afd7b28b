// Runs the built updater as a whole process in temporary installations.

#include "installationlayout.h"
#include "platform.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {

constexpr char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
constexpr int kTimeLength = 19;
constexpr int kRestartTimeoutMs = 5000;

// A main program that notes its version, process id and argument count in
// started.txt beside itself; the new one then stays running.
QByteArray programScript(const QByteArray &version, bool staysRunning)
{
    QByteArray script = "#!/bin/sh\n"
                        "d=$(dirname \"$0\")\n"
                        "printf '" + version + " %s %s\\n' \"$$\" \"$#\" > \"$d/started.tmp\"\n"
                        "mv \"$d/started.tmp\" \"$d/started.txt\"\n";
    if (staysRunning)
        script += "exec sleep 30\n";
    return script;
}

bool isRunningSleep(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0
           && readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("sleep");
}

// A copy of the updater in an installation whose path has a blank and
// non-ASCII characters (one of them outside Latin-1), beside the old main
// program, a data file and the temp folder.
struct Installation
{
    QTemporaryDir root;
    QString rootPath = QFileInfo(root.path()).canonicalFilePath();
    QString dir = rootPath + QStringLiteral("/Korvan 安装 ü");
    QString temp = dir + QLatin1Char('/') + QLatin1String(kTempDirName);
    QString program = dir + QLatin1Char('/') + Platform::executableName(Platform::kMainProgram);
    QString log = temp + QStringLiteral("/update.log");
    QString marker = dir + QStringLiteral("/started.txt");

    Installation()
    {
        QDir().mkpath(temp);
        QFile::copy(QStringLiteral(UPDATE_BIN),
                    dir + QLatin1Char('/') + Platform::executableName(Platform::kUpdaterProgram));
        writeFile(program, programScript("old", false));
        QFile::setPermissions(program, kExecutable);
        writeFile(dir + QStringLiteral("/lib/data.txt"), "old data");
    }

    ~Installation()
    {
        const qint64 pid = restarted().value(1).toLongLong();
        if (isRunningSleep(pid))
            ::kill(pid_t(pid), SIGTERM);
    }

    struct Run
    {
        int exitCode = -1;
        QByteArray errorOutput;
        QDateTime started;
        QDateTime ended;
    };

    // Runs the updater in the C locale, the least friendly one for the paths.
    Run run(const QStringList &arguments) const
    {
        Run result;
        QProcess updater;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        env.remove(QStringLiteral("LANG"));
        updater.setProcessEnvironment(env);
        result.started = QDateTime::currentDateTime();
        updater.start(dir + QLatin1Char('/') + Platform::executableName(Platform::kUpdaterProgram), arguments);
        if (!updater.waitForFinished(30000))
            updater.kill();
        updater.waitForFinished();
        result.ended = QDateTime::currentDateTime();
        result.exitCode = updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
        result.errorOutput = updater.readAllStandardError();
        return result;
    }

    // Version, process id and argument count noted by the started main program.
    QList<QByteArray> restarted() const { return readFile(marker).trimmed().split(' '); }

    // Everything below the root, without what a run is meant to change (the
    // record, and the notes of a restarted program, which may be writing them).
    QStringList snapshot() const
    {
        const QString notes = dir + QStringLiteral("/started.");
        QStringList lines = treeSnapshot(rootPath);
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const QString &line) {
                                       return line.startsWith(log) || line.startsWith(notes);
                                   }),
                    lines.end());
        return lines;
    }
};

// Checks the record of one run: every byte, with the time taken from the
// record and checked against the run's duration.
void verifyRecord(const Installation &inst, const Installation::Run &run, const QStringList &installed)
{
    const QByteArray log = readFile(inst.log);
    const QByteArray head = "Update app [" + inst.program.toLatin1() + "] at ";
    QVERIFY2(log.startsWith(head), log.constData());
    const QByteArray time = log.mid(head.size(), kTimeLength);
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(time), QLatin1String(kTimeFormat));
    QVERIFY2(when.isValid(), time.constData());
    QVERIFY(when >= run.started.addSecs(-1) && when <= run.ended.addSecs(1));
    QByteArray expected = head + time + "size [" + QByteArray::number(installed.size()) + "] "
                          + installed.join(QLatin1Char('\n')).toLatin1() + "\n\r";
    QCOMPARE(log, expected);
}

// Runs the updater on a package it must refuse: the record lists nothing,
// nothing below the root changes, and the old program is started all the same.
void verifyRefused(const Installation &inst, const QString &package)
{
    const QStringList before = inst.snapshot();
    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    verifyRecord(inst, run, {});
    QCOMPARE(inst.snapshot(), before);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
}

} // namespace

Q_DECLARE_METATYPE(PackageEntry)

class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    void installsPackageAndRestarts();
    void unopenablePackage_data();
    void unopenablePackage();
    void refusedPackage_data();
    void refusedPackage();
    void refusedThroughALinkedFolder_data();
    void refusedThroughALinkedFolder();
    void folderModesNeverLockTheInstallation();
    void recordWithoutTempFolder_data();
    void recordWithoutTempFolder();
    void refusedOverTheSizeCap();
    void harmlessNames();
    void corruptSecondEntry();
    void missingProgram();
    void defaultMode_data();
    void defaultMode();
};

void TestUpdate::installsPackageAndRestarts()
{
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/更新 包.zip");
    QVERIFY(writePackage(package, {
        {"Korvan", programScript("new", true), kExecutable},
        {"lib/data.txt", "new data"},
        {"文档/说明 1.txt", "readme"},
    }));

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(inst.program), programScript("new", true));
    QCOMPARE(QFileInfo(inst.program).permissions(), kExecutable);
    QCOMPARE(readFile(inst.dir + "/lib/data.txt"), QByteArray("new data"));
    QCOMPARE(readFile(inst.dir + "/文档/说明 1.txt"), QByteArray("readme"));
    verifyRecord(inst, run, {inst.program, inst.dir + "/lib/data.txt", inst.dir + "/文档/说明 1.txt"});
    // The package stays; no staging folder is left.
    QCOMPARE(QDir(inst.temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"update.log", "更新 包.zip"}));

    // The new program runs without arguments and outlives the updater.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
    const QList<QByteArray> restarted = inst.restarted();
    QCOMPARE(restarted.value(0), QByteArray("new"));
    QCOMPARE(restarted.value(2), QByteArray("0"));
    // It notes itself just before it becomes the sleep.
    QTRY_VERIFY_WITH_TIMEOUT(isRunningSleep(restarted.value(1).toLongLong()), kRestartTimeoutMs);
}

void TestUpdate::unopenablePackage_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a ZIP archive") << QByteArray("this is not an archive\n");

    QTemporaryDir scratch;
    const QString valid = scratch.filePath(QStringLiteral("valid.zip"));
    QVERIFY(writePackage(valid, {{"a.txt", QByteArray(4096, 'a')}, {"b.txt", "b"}}));
    const QByteArray whole = readFile(valid);
    QTest::newRow("cut off before its directory") << whole.left(whole.size() / 2);
}

void TestUpdate::unopenablePackage()
{
    QFETCH(QByteArray, bytes);
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    if (!bytes.isEmpty())
        QVERIFY(writeFile(package, bytes));
    const QStringList before = inst.snapshot();

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    verifyRecord(inst, run, {});
    QVERIFY(readFile(inst.log).endsWith("size [0] \n\r"));
    QCOMPARE(inst.snapshot(), before);
    // The old program is started all the same.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
    QCOMPARE(inst.restarted().value(0), QByteArray("old"));
}

void TestUpdate::refusedPackage_data()
{
    QTest::addColumn<PackageEntry>("bad");
    QTest::newRow("parent") << PackageEntry{"../x", "x"};
    QTest::newRow("absolute") << PackageEntry{"/abs", "x"};
    QTest::newRow("drive letter") << PackageEntry{"C:/x", "x"};
    QTest::newRow("parent steps past the root") << PackageEntry{"a/../../x", "x"};
    QTest::newRow("backslash separator") << PackageEntry{"..\\x", "x"};
    QTest::newRow("sibling with a longer name") << PackageEntry{"../Korvan 安装 ü-old/x", "x"};
    QTest::newRow("symbolic link") << PackageEntry{"link", "../../outside", {}, true};
    // A line break would split the record's line of paths.
    QTest::newRow("line break in a name") << PackageEntry{"a\nb.txt", "x"};
    QTest::newRow("control character in a folder name") << PackageEntry{"sub\x7f/x.txt", "x"};
}

void TestUpdate::refusedPackage()
{
    QFETCH(PackageEntry, bad);
    Installation inst;
    QVERIFY(QDir().mkpath(inst.dir + "-old"));
    const QString package = inst.rootPath + QStringLiteral("/update.zip");
    // Harmless entries around the bad one show that nothing at all is written.
    QVERIFY(writePackage(package, {{"good.txt", "good"}, bad, {"after.txt", "after"}}));
    verifyRefused(inst, package);
}

// A folder of the installation that is a link (to a folder outside, say)
// would take the package's files wherever it points: the package is refused
// whole, and neither side changes.
void TestUpdate::refusedThroughALinkedFolder_data()
{
    QTest::addColumn<PackageEntry>("entry");
    QTest::newRow("a file in the linked folder") << PackageEntry{"data/evil.txt", "x"};
    QTest::newRow("a file deeper down") << PackageEntry{"data/sub/evil.txt", "x"};
    QTest::newRow("the linked folder as a folder entry") << PackageEntry{"data/", {}, QFile::ReadOwner};
}

void TestUpdate::refusedThroughALinkedFolder()
{
    QFETCH(PackageEntry, entry);
    Installation inst;
    const QString outside = inst.rootPath + QStringLiteral("/outside");
    QVERIFY(writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    QVERIFY(QFile::link(outside, inst.dir + QStringLiteral("/data")));
    const QString package = inst.rootPath + QStringLiteral("/update.zip");
    QVERIFY(writePackage(package, {{"good.txt", "good"}, entry}));
    const QFile::Permissions outsideMode = QFile::permissions(outside);
    verifyRefused(inst, package);
    QCOMPARE(QFile::permissions(outside), outsideMode);
}

// Folder entries carry modes. An existing folder keeps its own (a read-only
// temp/ would strand the staging folder, lose the record and stop every
// later update); a folder the package makes takes the entry's mode, but its
// owner always keeps read, write and search.
void TestUpdate::folderModesNeverLockTheInstallation()
{
    constexpr QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    constexpr QFile::Permissions kGroupFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                | QFile::ReadGroup | QFile::ExeGroup;
    Installation inst;
    QVERIFY(QFile::setPermissions(inst.dir + "/lib", kExecutable));
    QVERIFY(QFile::setPermissions(inst.temp, kExecutable));
    const QString package = inst.rootPath + QStringLiteral("/update.zip");
    QVERIFY(writePackage(package, {
        {"temp/", {}, kReadOnlyFolder},
        {"lib/", {}, QFile::ReadOwner},
        {"lib/data.txt", "new data"},
        {"shared/", {}, kGroupFolder},
        {"locked/", {}, kReadOnlyFolder},
        {"locked/file.txt", "inside"},
    }));

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    verifyRecord(inst, run, {inst.temp + "/", inst.dir + "/lib/", inst.dir + "/lib/data.txt",
                             inst.dir + "/shared/", inst.dir + "/locked/", inst.dir + "/locked/file.txt"});
    const auto stored = [](const QString &path) {
        return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    const auto storedOf = [](QFile::Permissions permissions) {
        return permissions & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    QCOMPARE(stored(inst.temp), storedOf(kExecutable));
    QCOMPARE(stored(inst.dir + "/lib"), storedOf(kExecutable));
    QCOMPARE(stored(inst.dir + "/shared"), storedOf(kGroupFolder));
    QCOMPARE(stored(inst.dir + "/locked"), storedOf(kExecutable));
    QCOMPARE(readFile(inst.dir + "/locked/file.txt"), QByteArray("inside"));
    QCOMPARE(QDir(inst.temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"update.log"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);

    // The next update works as the first did.
    QVERIFY(QFile::remove(inst.marker));
    QVERIFY(writePackage(package, {{"locked/next.txt", "next"}}));
    QCOMPARE(inst.run({package, Platform::kMainProgram}).exitCode, 0);
    QCOMPARE(readFile(inst.dir + "/locked/next.txt"), QByteArray("next"));
    QCOMPARE(QDir(inst.temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"update.log"}));
    QVERIFY(readFile(inst.log).endsWith("size [1] " + inst.dir.toLatin1() + "/locked/next.txt\n\r"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
}

// Every run in update mode leaves its record, refused packages included,
// also when the installation has no temp/ folder yet.
void TestUpdate::recordWithoutTempFolder_data()
{
    QTest::addColumn<PackageEntry>("entry");
    QTest::addColumn<bool>("installed");
    QTest::newRow("a refused package") << PackageEntry{"../x", "x"} << false;
    QTest::newRow("an installed package") << PackageEntry{"a.txt", "a"} << true;
}

void TestUpdate::recordWithoutTempFolder()
{
    QFETCH(PackageEntry, entry);
    QFETCH(bool, installed);
    Installation inst;
    QVERIFY(QDir(inst.temp).removeRecursively());
    const QString package = inst.rootPath + QStringLiteral("/update.zip");
    QVERIFY(writePackage(package, {entry}));

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    verifyRecord(inst, run, installed ? QStringList{inst.dir + "/a.txt"} : QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
}

// A small package may unpack to gigabytes. One whose entries add up to more
// than 2 GiB is refused before anything is unpacked.
void TestUpdate::refusedOverTheSizeCap()
{
    constexpr qint64 kEntrySize = 16 * 1024 * 1024;
    constexpr int kEntries = 129; // 2 GiB and 16 MiB
    Installation inst;
    const QString package = inst.rootPath + QStringLiteral("/update.zip");
    QVERIFY(writeZeroPackage(package, kEntries, kEntrySize));
    QVERIFY(QFileInfo(package).size() < 16 * 1024 * 1024);
    verifyRefused(inst, package);
}

void TestUpdate::harmlessNames()
{
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    QVERIFY(writePackage(package, {{"./a.txt", "a"}, {"sub/../b.txt", "b"}}));

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(inst.dir + "/a.txt"), QByteArray("a"));
    QCOMPARE(readFile(inst.dir + "/b.txt"), QByteArray("b"));
    verifyRecord(inst, run, {inst.dir + "/a.txt", inst.dir + "/b.txt"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
}

void TestUpdate::corruptSecondEntry()
{
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    const QByteArray second = "new data of the second entry";
    QVERIFY(writePackage(package, {{"Korvan", programScript("new", true), kExecutable},
                                   {"lib/data.txt", second}}, true));
    QVERIFY(damageBytes(package, second));
    const QStringList before = inst.snapshot();

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(inst.snapshot(), before);
    QCOMPARE(readFile(inst.program), programScript("old", false));
    QCOMPARE(readFile(inst.dir + "/lib/data.txt"), QByteArray("old data"));
    verifyRecord(inst, run, {});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
    QCOMPARE(inst.restarted().value(0), QByteArray("old"));
}

void TestUpdate::missingProgram()
{
    Installation inst;
    QVERIFY(QFile::remove(inst.program));
    const QString package = inst.temp + QStringLiteral("/update.zip");
    QVERIFY(writePackage(package, {{"a.txt", "a"}}));

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(inst.dir + "/a.txt"), QByteArray("a"));
    verifyRecord(inst, run, {inst.dir + "/a.txt"});
}

void TestUpdate::defaultMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList();
    QTest::newRow("one argument, ignored") << QStringList{QStringLiteral("/elsewhere/other.zip")};
}

void TestUpdate::defaultMode()
{
    QFETCH(QStringList, arguments);
    Installation inst;
    QVERIFY(writePackage(inst.temp + "/update.zip", {{"a.txt", "a"}, {"文档/", {}}, {"文档/说明.txt", "r"}}));

    const Installation::Run run = inst.run(arguments);
    QCOMPARE(run.exitCode, 0);
    const QStringList installed{inst.dir + "/a.txt", inst.dir + "/文档/", inst.dir + "/文档/说明.txt"};
    QString expected;
    QDebug(&expected) << "ok" << installed;
    QCOMPARE(QString::fromUtf8(run.errorOutput).trimmed(), expected.trimmed());
    QCOMPARE(readFile(inst.dir + "/文档/说明.txt"), QByteArray("r"));
    QVERIFY(!QFileInfo::exists(inst.log));
    // Nothing is started: the old program would have noted itself by now.
    QTest::qWait(500);
    QVERIFY(!QFileInfo::exists(inst.marker));
}

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
