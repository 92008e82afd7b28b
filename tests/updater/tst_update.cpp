// Runs the built updater as a whole process in temporary installations.

#include "installationlayout.h"
#include "packagesignature.h"
#include "platform.h"
#include "testsupport.h"
#include "updaterinstallation.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
constexpr int kTimeLength = 19;
constexpr int kRestartTimeoutMs = 5000;

// The version of the installations (of the updater copied into them).
constexpr char kInstalledVersion[] = KORVAN_PROJECT_VERSION;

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

int modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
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
    void refusedWithoutAValidSignature_data();
    void refusedWithoutAValidSignature();
    void defaultModeRefusesUnsigned_data();
    void defaultModeRefusesUnsigned();
    void packageSwappedAfterTheCheck();
    void folderEntryOfTheInstallationItself_data();
    void folderEntryOfTheInstallationItself();
    void notARegularFile_data();
    void notARegularFile();
    void recordNeverFollowsALink();
    void tempFolderOpenToOthersMadePrivate_data();
    void tempFolderOpenToOthersMadePrivate();
    void stagingFolderSwappedByAnotherUser();
};

void TestUpdate::installsPackageAndRestarts()
{
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/更新 包.zip");
    QVERIFY(writeSignedPackage(package, {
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
             QStringList({"update.log", "更新 包.zip", "更新 包.zip.sig"}));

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
    QVERIFY(writeSignedPackage(valid, {{"a.txt", QByteArray(4096, 'a')}, {"b.txt", "b"}}));
    const QByteArray whole = readFile(valid);
    QTest::newRow("cut off before its directory") << whole.left(whole.size() / 2);
}

void TestUpdate::unopenablePackage()
{
    QFETCH(QByteArray, bytes);
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    if (!bytes.isEmpty())
        QVERIFY(writeFile(package, bytes) && signNote(package));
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
    QVERIFY(writeSignedPackage(package, {{"good.txt", "good"}, bad, {"after.txt", "after"}}));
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
    QVERIFY(writeSignedPackage(package, {{"good.txt", "good"}, entry}));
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
    QVERIFY(writeSignedPackage(package, {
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
    // temp/ is the updater's own: private to its owner, whatever the package says.
    QCOMPARE(stored(inst.temp), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(stored(inst.dir + "/lib"), storedOf(kExecutable));
    QCOMPARE(stored(inst.dir + "/shared"), storedOf(kGroupFolder));
    QCOMPARE(stored(inst.dir + "/locked"), storedOf(kExecutable));
    QCOMPARE(readFile(inst.dir + "/locked/file.txt"), QByteArray("inside"));
    QCOMPARE(QDir(inst.temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"update.log"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);

    // The next update works as the first did.
    QVERIFY(QFile::remove(inst.marker));
    QVERIFY(writeSignedPackage(package, {{"locked/next.txt", "next"}}));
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
    QVERIFY(writeSignedPackage(package, {entry}));

    // Made under a umask that lets everybody write, temp/ and the record
    // are still the user's alone.
    inst.launcher = umaskLauncher(QStringLiteral("000"));
    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    verifyRecord(inst, run, installed ? QStringList{inst.dir + "/a.txt"} : QStringList());
    QCOMPARE(modeOf(inst.temp), 0700);
    QCOMPARE(modeOf(inst.log), 0600);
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
    QVERIFY(writeZeroPackage(package, kEntries, kEntrySize) && signNote(package));
    QVERIFY(QFileInfo(package).size() < 16 * 1024 * 1024);
    verifyRefused(inst, package);
}

void TestUpdate::harmlessNames()
{
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    QVERIFY(writeSignedPackage(package, {{"./a.txt", "a"}, {"sub/../b.txt", "b"}}));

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
    QVERIFY(writeSignedPackage(package, {{"Korvan", programScript("new", true), kExecutable},
                                   {"lib/data.txt", second}}, true));
    QVERIFY(damageBytes(package, second));
    // Signed as damaged: the unpacking finds the damage.
    QVERIFY(signNote(package));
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
    QVERIFY(writeSignedPackage(package, {{"a.txt", "a"}}));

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
    QVERIFY(writeSignedPackage(inst.temp + "/update.zip", {{"a.txt", "a"}, {"文档/", {}}, {"文档/说明.txt", "r"}}));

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

namespace {

// How a package may come without a signature Update accepts.
void addSigningRows()
{
    QTest::addColumn<bool>("noted");       // a note beside the package at all
    QTest::addColumn<QByteArray>("note");  // the note as it stands, when not empty
    QTest::addColumn<QString>("version");  // signed for
    QTest::addColumn<QString>("notedVersion");
    QTest::addColumn<QString>("app");
    QTest::addColumn<bool>("otherKey");
    const QString newer = QLatin1String(kNewerVersion);
    const QString korvan = QLatin1String(Platform::kMainProgram);
    QTest::newRow("no note") << false << QByteArray() << newer << newer << korvan << false;
    QTest::newRow("note that is no note") << true << QByteArray("just one line\n") << newer << newer << korvan << false;
    QTest::newRow("signed by another key") << true << QByteArray() << newer << newer << korvan << true;
    QTest::newRow("replayed older signature offered as newer")
        << true << QByteArray() << QStringLiteral("1.0.0.1") << newer << korvan << false;
    QTest::newRow("signed for the installed version")
        << true << QByteArray() << QString::fromLatin1(kInstalledVersion) << QString::fromLatin1(kInstalledVersion)
        << korvan << false;
    QTest::newRow("signed for an older version") << true << QByteArray() << QStringLiteral("1.0.0.1")
                                                 << QStringLiteral("1.0.0.1") << korvan << false;
    QTest::newRow("statement for another application")
        << true << QByteArray() << newer << newer << QString::fromLatin1(Platform::kUninstallProgram) << false;
}

} // namespace

void TestUpdate::refusedWithoutAValidSignature_data()
{
    addSigningRows();
}

// Writes package with the note the current row asks for.
static void writeRowPackage(const QString &package, const QVector<PackageEntry> &entries)
{
    QFETCH(bool, noted);
    QFETCH(QByteArray, note);
    QFETCH(QString, version);
    QFETCH(QString, notedVersion);
    QFETCH(QString, app);
    QFETCH(bool, otherKey);
    static const PackageSignature::KeyPair other = PackageSignature::generateKeyPair();
    QVERIFY(writePackage(package, entries));
    if (noted && note.isEmpty())
        QVERIFY(signNote(package, {version, app, otherKey ? &other : &makerKeys(), notedVersion}));
    else if (noted)
        QVERIFY(writeFile(package + ".sig", note));
}

void TestUpdate::refusedWithoutAValidSignature()
{
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/更新 包.zip");
    writeRowPackage(package, {{"Korvan", programScript("new", false), kExecutable}, {"lib/data.txt", "new"}});
    if (QTest::currentTestFailed())
        return;
    verifyRefused(inst, package);
    QCOMPARE(inst.restarted().value(0), QByteArray("old"));
}

void TestUpdate::defaultModeRefusesUnsigned_data()
{
    addSigningRows();
}

// A double click on Update finds whatever lies in temp/update.zip: it is
// checked like any other package.
void TestUpdate::defaultModeRefusesUnsigned()
{
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    writeRowPackage(package, {{"Korvan", programScript("new", false), kExecutable}, {"lib/data.txt", "new"}});
    if (QTest::currentTestFailed())
        return;
    const QStringList before = inst.snapshot();
    const Installation::Run run = inst.run({});
    QCOMPARE(run.exitCode, 0);
    QString expected;
    QDebug(&expected) << "ok" << QStringList();
    QVERIFY2(QString::fromUtf8(run.errorOutput).trimmed().endsWith(expected.trimmed()), run.errorOutput.constData());
    QCOMPARE(inst.snapshot(), before);
    QVERIFY(!QFileInfo::exists(inst.log));
}

// Update copies the package once, checks the copy and unpacks the copy: a
// package put in its place after the check is never installed. Update is
// stopped as it opens the note (the package is copied before the note is
// read) and the package swapped at that moment.
void TestUpdate::packageSwappedAfterTheCheck()
{
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    QVERIFY(writeSignedPackage(package, {{"lib/data.txt", "signed data"}}));
    const QString swapped = inst.rootPath + QStringLiteral("/swapped.zip");
    QVERIFY(writePackage(swapped, {{"lib/data.txt", "swapped data"}, {"evil.txt", "evil"}}));

    QProcess updater;
    inst.start(updater, {}, fsCutEnvironment(Installation::environment(),
                                             {"KORVAN_FSCUT_STOP_AT", "open:/update.zip.sig"}));
    QVERIFY(updater.waitForStarted());
    QVERIFY(waitUntilStopped(updater.processId(), 30000));
    QVERIFY(QFile::remove(package));
    QVERIFY(QFile::rename(swapped, package));
    ::kill(pid_t(updater.processId()), SIGCONT);
    const bool finished = updater.waitForFinished(30000);
    QVERIFY2(finished, updater.readAllStandardError().constData());

    QCOMPARE(readFile(inst.dir + "/lib/data.txt"), QByteArray("signed data"));
    QVERIFY(!QFileInfo::exists(inst.dir + "/evil.txt"));
}

// `bsdtar --format zip -cf PKG .` (libarchive's zip) names the installation
// itself first, as the folder "./".
void TestUpdate::folderEntryOfTheInstallationItself_data()
{
    QTest::addColumn<bool>("bsdtar"); // made by bsdtar, else written in its shape
    QTest::newRow("in the shape bsdtar writes") << false;
    QTest::newRow("made by bsdtar") << true;
}

void TestUpdate::folderEntryOfTheInstallationItself()
{
    QFETCH(bool, bsdtar);
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    if (bsdtar) {
        QTemporaryDir maker;
        const QString content = maker.filePath(QStringLiteral("content"));
        QVERIFY(writeFile(content + "/Korvan", programScript("new", false)));
        QVERIFY(QFile::setPermissions(content + "/Korvan", kExecutable));
        QVERIFY(writeFile(content + "/lib/data.txt", "new data"));
        QProcess tar;
        tar.setWorkingDirectory(content);
        tar.start(QStringLiteral("bsdtar"), {"--format", "zip", "-cf", package, "."});
        QVERIFY2(tar.waitForFinished(30000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0,
                 qPrintable(tar.errorString() + tar.readAllStandardError()));
        QVERIFY(signNote(package));
    } else {
        QVERIFY(writeSignedPackage(package, {
            {"./", {}, kExecutable},
            {"./Korvan", programScript("new", false), kExecutable},
            {"./lib/", {}, kExecutable},
            {"./lib/data.txt", "new data"},
        }));
    }
    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(inst.dir + "/lib/data.txt"), QByteArray("new data"));
    QCOMPARE(QFileInfo(inst.program).permissions(), kExecutable);
    if (bsdtar) {
        // bsdtar lists a folder's entries in the order it reads them.
        QVERIFY2(readFile(inst.log).contains("size [3] "), readFile(inst.log).constData());
    } else {
        verifyRecord(inst, run, {inst.program, inst.dir + "/lib/", inst.dir + "/lib/data.txt"});
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
    QCOMPARE(inst.restarted().value(0), QByteArray("new"));
}

// The package and its note lie in temp/: neither is taken through a link
// (even to a good one), and a FIFO, which would hold Update until someone
// writes to it, is refused at once.
void TestUpdate::notARegularFile_data()
{
    QTest::addColumn<bool>("note"); // the note is not a file; else the package is not
    QTest::addColumn<bool>("fifo"); // a FIFO; else a link to a good one
    QTest::newRow("note is a FIFO") << true << true;
    QTest::newRow("note is a link to a good note") << true << false;
    QTest::newRow("package is a FIFO") << false << true;
    QTest::newRow("package is a link to a good package") << false << false;
}

void TestUpdate::notARegularFile()
{
    QFETCH(bool, note);
    QFETCH(bool, fifo);
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    const QString good = inst.rootPath + QStringLiteral("/good.zip");
    QVERIFY(writeSignedPackage(good, {{"Korvan", programScript("new", false), kExecutable}}));
    const QString sig = QLatin1String(PackageSignature::kSignatureFileSuffix);
    const QString replaced = note ? package + sig : package;
    QVERIFY(QFile::copy(note ? good : good + sig, note ? package : package + sig));
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(replaced).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(note ? good + sig : good, replaced));
    verifyRefused(inst, package);
    QCOMPARE(inst.restarted().value(0), QByteArray("old"));
}

// update.log lies in temp/: a link planted there is never written through.
void TestUpdate::recordNeverFollowsALink()
{
    Installation inst;
    const QString victim = inst.rootPath + QStringLiteral("/victim.txt");
    QVERIFY(writeFile(victim, "the user's own file\n"));
    QVERIFY(QFile::link(victim, inst.log));
    const QString package = inst.temp + QStringLiteral("/update.zip");
    QVERIFY(writeSignedPackage(package, {{"a.txt", "a"}}));

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(victim), QByteArray("the user's own file\n"));
    QVERIFY(QFileInfo(inst.log).isSymLink());
    QCOMPARE(readFile(inst.dir + "/a.txt"), QByteArray("a"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
}

// A temp/ of the user's own that others could write (an earlier version
// made it with the umask) is made private, whatever others put there goes
// (as root, another user's file stands for it), and the update goes on.
void TestUpdate::tempFolderOpenToOthersMadePrivate_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("umask 002 (0775)") << 0775;
    QTest::newRow("open to the group (0770)") << 0770;
    QTest::newRow("open to all (0777)") << 0777;
}

void TestUpdate::tempFolderOpenToOthersMadePrivate()
{
    QFETCH(int, mode);
    Installation inst;
    const QString package = inst.temp + QStringLiteral("/update.zip");
    QVERIFY(writeSignedPackage(package, {{"Korvan", programScript("new", false), kExecutable}}));
    const QString planted = inst.temp + QStringLiteral("/update.log");
    if (::geteuid() == 0) {
        QVERIFY(writeFile(planted, "another user's"));
        QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65533, 65533), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(inst.temp).constData(), mode_t(mode)), 0);

    const Installation::Run run = inst.run({package, Platform::kMainProgram});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(modeOf(inst.temp), 0700);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
    QCOMPARE(inst.restarted().value(0), QByteArray("new"));
    // The record is the user's own, written anew.
    QVERIFY2(readFile(inst.log).startsWith("Update app ["), readFile(inst.log).constData());
    QCOMPARE(QFileInfo(inst.log).ownerId(), ::geteuid());
}

// Another user tries to put a staging folder of their own in the place of
// Update's while it installs (here: while it stands stopped before its first
// move). Under a umask of 000 temp/ used to be writable by all, and their
// files were installed. Two users of their own, neither of them root.
void TestUpdate::stagingFolderSwappedByAnotherUser()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as two other users; the run as root covers it");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv (util-linux) is not installed");
    const QString victim = QStringLiteral("65534");
    const QString intruder = QStringLiteral("65533");
    const auto asUser = [](const QString &uid) {
        return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + uid,
                           QStringLiteral("--regid=") + uid, QStringLiteral("--clear-groups")};
    };

    Installation inst;
    QVERIFY(QDir(inst.temp).removeRecursively());
    const QString package = inst.rootPath + QStringLiteral("/update.zip");
    QVERIFY(writeSignedPackage(package, {{"Korvan", programScript("new", false), kExecutable},
                                         {"lib/data.txt", "signed data"}}));
    QCOMPARE(::chmod(QFile::encodeName(inst.rootPath).constData(), 0755), 0);
    // The package and its note are the victim's, as the victim's dialog left them.
    QCOMPARE(QProcess::execute(QStringLiteral("chown"),
                               {"-R", victim + ":" + victim, inst.dir, package, package + QStringLiteral(".sig")}),
             0);

    // The victim's Update, under umask 000, with the cutting library loaded
    // in it only (not in setpriv or the shell, which would unload it).
    inst.launcher = asUser(victim)
                    + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("umask 000 && export LD_PRELOAD=\"$KORVAN_TEST_PRELOAD\" && "
                                                 "exec \"$0\" \"$@\"")};
    QProcessEnvironment env = fsCutEnvironment(Installation::environment(),
                                               {"KORVAN_FSCUT_STOP_AT", "rename:/lib/data.txt"});
    env.insert(QStringLiteral("KORVAN_TEST_PRELOAD"), env.value(QStringLiteral("LD_PRELOAD")));
    env.remove(QStringLiteral("LD_PRELOAD"));
    QProcess updater;
    inst.start(updater, {package, Platform::kMainProgram}, env);
    QVERIFY(updater.waitForStarted());
    QVERIFY2(waitUntilStopped(updater.processId(), 30000), updater.readAllStandardError().constData());

    // The intruder renames every staging folder away and puts one of theirs,
    // open to all, with a file of theirs, in its place.
    QProcess intrusion;
    intrusion.setWorkingDirectory(QStringLiteral("/"));
    intrusion.start(asUser(intruder).first(),
                    asUser(intruder).mid(1)
                        + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("cd \"$0\" || exit 1; for d in update-*; do "
                                                     "mv \"$d\" \"$d.gone\" && mkdir -p \"$d/new/lib\" \"$d/old/lib\" && "
                                                     "printf foreign > \"$d/new/lib/data.txt\" && chmod -R 777 \"$d\"; done"),
                                      inst.temp});
    QVERIFY(intrusion.waitForFinished(30000));
    ::kill(pid_t(updater.processId()), SIGCONT);
    QVERIFY(updater.waitForFinished(30000));

    QCOMPARE(readFile(inst.dir + "/lib/data.txt"), QByteArray("signed data"));
    QVERIFY(!treeSnapshot(inst.dir).join(QLatin1Char('\n')).contains(QStringLiteral(".gone")));
    QCOMPARE(modeOf(inst.temp), 0700);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kRestartTimeoutMs);
}

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
