// Runs the built Update on what cut-off updates left in temp/, as the main
// program's start runs it (--recover) and as the update dialog does: what
// the recovery may touch, what it sets aside, and how the run ends.

#include "installationlayout.h"
#include "installjournal.h"
#include "testsupport.h"
#include "updaterinstallation.h"

#include <quacrc32.h>

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kProgramTimeoutMs = 30000;
// A staging folder as Update names its own.
constexpr char kStagingName[] = "update-Test01";

// The files below data/d that the fixtures' update changes: one it replaces
// (kept), one it adds, and one it adds in a folder it makes; and a file of
// the user's own beside them.
constexpr char kKept[] = "data/d/k.txt";
constexpr char kAdded[] = "data/d/victim.txt";
constexpr char kAddedFolder[] = "data/d/e";
constexpr char kAddedInFolder[] = "data/d/e/n.txt";
constexpr char kOwn[] = "data/d/own.txt";
const QByteArray kOldKept = "old k";
const QByteArray kNewKept = "new k";
const QByteArray kNewAdded = "new victim";
const QByteArray kNewInFolder = "new n";
const QByteArray kOwnData = "the user's own";

InstallJournal::File journalFile(const QString &path, bool kept, const QByteArray &content)
{
    return {path, kept, quint64(content.size()), QuaCrc32().calculate(content)};
}

// The journal of an update of data/d, as Update writes it before the first
// change.
InstallJournal dataJournal(InstallJournal::Phase phase)
{
    InstallJournal journal;
    journal.phase = phase;
    journal.folders = {{QLatin1String(kAddedFolder), -1}};
    journal.files = {journalFile(QLatin1String(kKept), true, kNewKept),
                     journalFile(QLatin1String(kAdded), false, kNewAdded),
                     journalFile(QLatin1String(kAddedInFolder), false, kNewInFolder)};
    return journal;
}

// Every entry below dir as treeSnapshot() gives it, named relative to dir.
QStringList relativeTree(const QString &dir, SnapshotTimes times = SnapshotTimes::Without)
{
    QStringList lines = treeSnapshot(dir, times);
    for (QString &line : lines)
        line.remove(0, dir.size());
    return lines;
}

QByteArray lastLine(const QByteArray &output)
{
    return output.trimmed().split('\n').last();
}

int modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// An installation with the leftover of a cut-off update in temp/.
struct RecoveryInstallation : Installation
{
    QString staging = temp + QLatin1Char('/') + QLatin1String(kStagingName);
    QString outside = rootPath + QStringLiteral("/outside");

    // The staging folder with the journal as it stands (null: none), the
    // files still staged (new/) and those kept (old/).
    bool writeLeftover(const QByteArray &journal, const QVector<PackageEntry> &staged,
                       const QVector<PackageEntry> &kept) const
    {
        if (!QDir().mkpath(staging) || ::chmod(QFile::encodeName(staging).constData(), 0700) != 0)
            return false;
        if (!journal.isNull() && !writeFile(staging + QStringLiteral("/journal"), journal))
            return false;
        for (const PackageEntry &entry : staged) {
            if (!writeFile(staging + QStringLiteral("/new/") + entry.name, entry.data))
                return false;
        }
        for (const PackageEntry &entry : kept) {
            if (!writeFile(staging + QStringLiteral("/old/") + entry.name, entry.data))
                return false;
        }
        return true;
    }

    // The staging folders in temp/.
    QStringList leftovers() const
    {
        QStringList names = QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        names.erase(std::remove_if(names.begin(), names.end(), [](const QString &name) { return !isStagingFolderName(name); }),
                    names.end());
        return names;
    }

    bool hasLeftover() const { return !leftovers().isEmpty(); }

    // What temp/ holds besides the log, the package and its note.
    QStringList otherTempEntries() const
    {
        QStringList names = QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QStringLiteral("update.log"));
        names.removeAll(QStringLiteral("update.zip"));
        names.removeAll(QStringLiteral("update.zip.sig"));
        return names;
    }

    Run recover() const { return run({QLatin1String(kUpdaterRecoverOption)}); }
};

// Where the link in the installation comes from.
enum class LinkCase {
    RollingBack,   // a journal that is rolling back, the link there before
    NoJournal,     // a leftover without a journal, the link there before
    SwappedAtCut,  // a real update cut off while moving, data/ swapped for a link then
};

} // namespace

Q_DECLARE_METATYPE(LinkCase)

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void recoveryNeverFollowsALink_data();
    void recoveryNeverFollowsALink();
    void keptFileThatCannotGoBackStays();
    void damagedJournalIsSetAside_data();
    void damagedJournalIsSetAside();
    void recoveryStatus_data();
    void recoveryStatus();
};

// A link in the installation (data -> a folder outside it) would take the
// recovery's removals, renames and folder removals outside: nothing there
// is touched, the kept file stays in the staging folder (its only copy) and
// the run says why it is unfinished. Without the link the next run puts it
// back.
void TestRecovery::recoveryNeverFollowsALink_data()
{
    QTest::addColumn<LinkCase>("linkCase");
    QTest::newRow("rolling back, the link there before") << LinkCase::RollingBack;
    QTest::newRow("no journal, the link there before") << LinkCase::NoJournal;
    QTest::newRow("cut off while moving, the folder swapped for a link") << LinkCase::SwappedAtCut;
}

void TestRecovery::recoveryNeverFollowsALink()
{
    QFETCH(LinkCase, linkCase);
    RecoveryInstallation inst;
    const QString data = inst.dir + QStringLiteral("/data");
    if (linkCase == LinkCase::SwappedAtCut) {
        QVERIFY(writeFile(inst.dir + QLatin1Char('/') + kKept, kOldKept));
        QVERIFY(writeFile(inst.dir + QLatin1Char('/') + kOwn, kOwnData));
        const QString package = inst.temp + QStringLiteral("/update.zip");
        QVERIFY(writeSignedPackage(package, {{kKept, kNewKept},
                                             {kAdded, kNewAdded},
                                             {"lib/data.txt", "new data"},
                                             {kAddedInFolder, kNewInFolder}}));
        // Stopped once data/d has its new files, before the rest move.
        QProcess updater;
        inst.start(updater, {package, Platform::kMainProgram},
                   fsCutEnvironment(Installation::environment(), {"KORVAN_FSCUT_STOP_AT", "rename:/lib/data.txt"}));
        QVERIFY(updater.waitForStarted());
        QVERIFY2(waitUntilStopped(updater.processId(), kProgramTimeoutMs), updater.readAllStandardError().constData());
        QCOMPARE(readFile(inst.dir + QLatin1Char('/') + kAdded), kNewAdded);
        // The folder goes outside, a link to it takes its place, and the
        // update is cut off.
        QVERIFY(QDir().rename(data, inst.outside));
        QVERIFY(QFile::link(inst.outside, data));
        updater.kill();
        QVERIFY(updater.waitForFinished(kProgramTimeoutMs));
        QCOMPARE(inst.leftovers().size(), 1);
        inst.staging = inst.temp + QLatin1Char('/') + inst.leftovers().first();
    } else {
        QVERIFY(writeFile(inst.outside + QStringLiteral("/d/own.txt"), kOwnData));
        QVERIFY(QDir().mkpath(inst.outside + QStringLiteral("/d/e")));
        QVERIFY(QFile::link(inst.outside, data));
        if (linkCase == LinkCase::RollingBack) {
            // Replaced and added before the cut; the added file's content is
            // no secret, so a victim's file may hold it.
            QVERIFY(writeFile(inst.outside + QStringLiteral("/d/victim.txt"), kNewAdded));
            QVERIFY(inst.writeLeftover(journalText(dataJournal(InstallJournal::Phase::RollingBack)),
                                       {{kAddedInFolder, kNewInFolder}}, {{kKept, kOldKept}}));
        } else {
            QVERIFY(inst.writeLeftover(QByteArray(), {{kKept, kNewKept}}, {{kKept, kOldKept}}));
        }
    }
    QVERIFY(inst.hasLeftover());
    const QStringList outsideBefore = relativeTree(inst.outside, SnapshotTimes::With);

    const Installation::Run run = inst.recover();
    QCOMPARE(relativeTree(inst.outside, SnapshotTimes::With), outsideBefore);
    QCOMPARE(run.exitCode, int(RecoveryStatus::Unfinished));
    QVERIFY2(lastLine(run.errorOutput).contains("symbolic link"), run.errorOutput.constData());
    QCOMPARE(readFile(inst.staging + QStringLiteral("/old/") + kKept), kOldKept);
    QVERIFY(QFileInfo(data).isSymLink());

    // With the folder back in place the kept file goes back.
    QVERIFY(QFile::remove(data));
    if (linkCase == LinkCase::SwappedAtCut)
        QVERIFY(QDir().rename(inst.outside, data));
    else
        QVERIFY(QDir().mkpath(data + QStringLiteral("/d")));
    const Installation::Run again = inst.recover();
    QCOMPARE(again.exitCode, int(RecoveryStatus::Whole));
    QCOMPARE(readFile(inst.dir + QLatin1Char('/') + kKept), kOldKept);
    QVERIFY(!inst.hasLeftover());
}

// A kept file whose name is missing in the installation is its only copy: a
// leftover without a journal whose kept file cannot be renamed back (its
// folder is read-only) stays, and the run says so.
void TestRecovery::keptFileThatCannotGoBackStays()
{
    if (::geteuid() == 0)
        QSKIP("root may write into a read-only folder; the unprivileged run of this test covers it");
    RecoveryInstallation inst;
    const QString folder = inst.dir + QStringLiteral("/data/d");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(inst.writeLeftover(QByteArray(), {{kKept, kNewKept}}, {{kKept, kOldKept}}));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    const Installation::Run run = inst.recover();
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(run.exitCode, int(RecoveryStatus::Unfinished));
    QVERIFY2(lastLine(run.errorOutput).contains(QFile::encodeName(folder + QStringLiteral("/k.txt"))),
             run.errorOutput.constData());
    QCOMPARE(readFile(inst.staging + QStringLiteral("/old/") + kKept), kOldKept);

    QCOMPARE(inst.recover().exitCode, int(RecoveryStatus::Whole));
    QCOMPARE(readFile(inst.dir + QLatin1Char('/') + kKept), kOldKept);
    QVERIFY(!inst.hasLeftover());
}

// A leftover whose journal cannot be read is set aside: renamed in temp/ to
// a name no run takes up, kept whole for the user, with a line in
// update.log; the run goes on, and a package is installed.
void TestRecovery::damagedJournalIsSetAside_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<bool>("updateMode"); // as the dialog runs it; else --recover

    const QByteArray whole = journalText(dataJournal(InstallJournal::Phase::Moving));
    QTest::newRow("cut off in a line") << whole.left(whole.size() - 4) << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("cut off in a line, with a package to install") << whole.left(whole.size() - 4) << true;
}

void TestRecovery::damagedJournalIsSetAside()
{
    QFETCH(QByteArray, journal);
    QFETCH(bool, updateMode);
    RecoveryInstallation inst;
    QVERIFY(inst.writeLeftover(journal, {{kAddedInFolder, kNewInFolder}}, {{kKept, kOldKept}}));
    const QStringList leftover = relativeTree(inst.staging);
    const QStringList before = treeSnapshot(inst.dir + QStringLiteral("/lib"));

    Installation::Run run;
    if (updateMode) {
        const QString package = inst.temp + QStringLiteral("/update.zip");
        QVERIFY(writeSignedPackage(package, {{"lib/data.txt", "new data"}}));
        run = inst.run({package, Platform::kMainProgram});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(inst.dir + QStringLiteral("/lib/data.txt")), QByteArray("new data"));
        QVERIFY2(readFile(inst.log).contains("size [1] " + inst.dir.toLatin1()), readFile(inst.log).constData());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(inst.marker), kProgramTimeoutMs);
    } else {
        run = inst.recover();
        QCOMPARE(run.exitCode, int(RecoveryStatus::SetAside));
        QCOMPARE(treeSnapshot(inst.dir + QStringLiteral("/lib")), before);
    }

    // Kept whole under a name that is no staging folder's.
    QVERIFY(!inst.hasLeftover());
    const QStringList setAside = inst.otherTempEntries();
    QCOMPARE(setAside.size(), 1);
    const QString kept = inst.temp + QLatin1Char('/') + setAside.first();
    QCOMPARE(relativeTree(kept), leftover);
    // One line in the log says what went where.
    const QByteArray log = readFile(inst.log);
    const QByteArray line = log.left(log.indexOf("\n\r"));
    // In Latin-1, as the records are.
    QVERIFY2(line.startsWith(QStringLiteral("Set aside [%1] as [%2] at ").arg(inst.staging, kept).toLatin1()),
             log.constData());
    QCOMPARE(modeOf(inst.log), 0600);

    // Nothing takes it up again, or removes it.
    const Installation::Run again = inst.recover();
    QCOMPARE(again.exitCode, int(RecoveryStatus::Whole));
    QCOMPARE(inst.otherTempEntries(), setAside);
    QCOMPARE(relativeTree(kept), leftover);
}

// How a recovery run ends, for the main program that waits for it.
void TestRecovery::recoveryStatus_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("why"); // part of the last line of the error output
    QTest::newRow("nothing left over") << "none" << int(RecoveryStatus::Whole) << QByteArray();
    QTest::newRow("an update that was complete") << "complete" << int(RecoveryStatus::Whole) << QByteArray();
    // A temp/ of the user's that others may write is made private and used;
    // a link is refused.
    QTest::newRow("temp/ that is a link") << "linked temp" << int(RecoveryStatus::Unfinished)
                                          << QByteArray("temp folder refused");
    QTest::newRow("a leftover that cannot be opened") << "closed" << int(RecoveryStatus::Unfinished)
                                                      << QByteArray("update-Test01 cannot be opened");
}

void TestRecovery::recoveryStatus()
{
    QFETCH(QString, fixture);
    QFETCH(int, status);
    QFETCH(QByteArray, why);
    if (fixture == QLatin1String("closed") && ::geteuid() == 0)
        QSKIP("root may enter any folder; the unprivileged run of this test covers it");
    RecoveryInstallation inst;
    if (fixture == QLatin1String("complete") || fixture == QLatin1String("closed"))
        QVERIFY(inst.writeLeftover(journalText(dataJournal(InstallJournal::Phase::Complete)), {}, {{kKept, kOldKept}}));
    if (fixture == QLatin1String("linked temp")) {
        const QString real = inst.temp + QStringLiteral(".real");
        QVERIFY(QDir().rename(inst.temp, real));
        QVERIFY(QFile::link(real, inst.temp));
    }
    if (fixture == QLatin1String("closed"))
        QCOMPARE(::chmod(QFile::encodeName(inst.staging).constData(), 0), 0);

    const Installation::Run run = inst.recover();
    if (fixture == QLatin1String("closed"))
        QCOMPARE(::chmod(QFile::encodeName(inst.staging).constData(), 0700), 0);
    QCOMPARE(run.exitCode, status);
    if (!why.isEmpty())
        QVERIFY2(lastLine(run.errorOutput).contains(why), run.errorOutput.constData());
    if (status == int(RecoveryStatus::Whole))
        QVERIFY(!inst.hasLeftover());
    // Nothing else: no record, no restart.
    QVERIFY(!QFileInfo::exists(inst.log));
    QVERIFY(!QFileInfo::exists(inst.marker));
}

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
