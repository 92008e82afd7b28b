// Cuts Update off (SIGKILL) on entry to chosen calls of its file-system
// work over a whole install, as a power loss or a crash would, and shows
// after each cut: the main program is there and runs; Update run again as
// the update dialog runs it leaves the new version whole; the main program's
// start finishes or rolls the cut-off install back to one whole version;
// and nothing is left in temp/ but what belongs there.

#include "startedprogram.h"
#include "startup.h"
#include "testsupport.h"
#include "updaterinstallation.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int kReplacedFiles = 8;
constexpr int kAddedPlugins = 8;
constexpr int kNestedFiles = 4;
constexpr int kProgramTimeoutMs = 30000;

// What the package replaces, besides the main program and lib/data.txt.
QString replacedFile(int i)
{
    return QStringLiteral("lib/f%1.txt").arg(i);
}

// The package: a new main program, files that replace old ones, new files
// in a new folder with a mode of its own, and new files in new nested
// folders: a few dozen calls to cut at.
QVector<PackageEntry> packageEntries()
{
    QVector<PackageEntry> entries{{"Korvan", programScript("new", false), kExecutable}, {"lib/data.txt", "new data"}};
    for (int i = 0; i < kReplacedFiles; ++i)
        entries.append({replacedFile(i), "new " + replacedFile(i).toUtf8()});
    entries.append({"plugins/", {}, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup});
    for (int i = 0; i < kAddedPlugins; ++i)
        entries.append({QStringLiteral("plugins/p%1.so").arg(i), QByteArray(1000 + i, char('a' + i))});
    for (int i = 0; i < kNestedFiles; ++i)
        entries.append({QStringLiteral("docs/deep/nested/r%1.txt").arg(i), "readme " + QByteArray::number(i)});
    return entries;
}

// An installation of the old version with a package in temp/, signed, as
// the update dialog leaves it.
struct CutInstallation : Installation
{
    QString package = temp + QStringLiteral("/update.zip");

    explicit CutInstallation(const QVector<PackageEntry> &entries = packageEntries())
    {
        for (int i = 0; i < kReplacedFiles; ++i)
            writeFile(dir + QLatin1Char('/') + replacedFile(i), "old " + replacedFile(i).toUtf8());
        writePackage(package, entries);
        signNote(package);
    }

    ~CutInstallation()
    {
        if (!m_locked.isEmpty())
            QFile::setPermissions(m_locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Makes folder read-only for the test, and writable again at its end.
    void lock(const QString &folder)
    {
        m_locked = folder;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }

    QStringList dialogArguments() const { return {package, QLatin1String(Platform::kMainProgram)}; }

    // The installation's files, temp/ and the program's notes left out,
    // named relative to it.
    QStringList files() const
    {
        QStringList lines;
        const QString tempPrefix = temp + QLatin1Char('/');
        for (const QString &line : treeSnapshot(dir)) {
            if (line.startsWith(tempPrefix) || line.startsWith(dir + QStringLiteral("/started.")))
                continue;
            lines << line.mid(dir.size());
        }
        return lines;
    }

    // What temp/ holds: never a staging folder once a run has ended.
    QStringList tempEntries() const
    {
        return QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name);
    }

    // Runs the installed main program (a script here) and returns the version it
    // notes; empty when it does not run.
    QByteArray runProgram() const
    {
        QFile::remove(marker);
        QProcess korvan;
        korvan.start(program, QStringList());
        if (!korvan.waitForFinished(kProgramTimeoutMs) || korvan.exitStatus() != QProcess::NormalExit
            || korvan.exitCode() != 0)
            return {};
        return restarted().value(0);
    }

    // True while temp/ holds a staging folder: an install was cut off.
    bool hasLeftover() const
    {
        return tempEntries().join(QLatin1Char(' ')).contains(QLatin1String(kStagingPrefix));
    }

    // Runs Update as the dialog does, traced: one line per counted call,
    // "<n> <kind> <path> [<path>]".
    QStringList tracedRun() const
    {
        const QString trace = rootPath + QStringLiteral("/trace.txt");
        run(dialogArguments(), fsCutEnvironment(Installation::environment(), {"KORVAN_FSCUT_TRACE", trace}));
        return QString::fromUtf8(readFile(trace)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Runs Update as the dialog does and kills it on entry to the counted call at.
    Run cutRun(int at) const
    {
        return run(dialogArguments(),
                   fsCutEnvironment(Installation::environment(), {"KORVAN_FSCUT_KILL_AT", QString::number(at)}));
    }

private:
    QString m_locked;
};

// One whole run, traced: the calls to cut at, and the installation before
// and after.
struct Reference
{
    QStringList calls;
    QStringList oldFiles;
    QStringList newFiles;
};

const Reference &reference()
{
    static const Reference traced = [] {
        Reference result;
        CutInstallation inst;
        result.oldFiles = inst.files();
        result.calls = inst.tracedRun();
        result.newFiles = inst.files();
        return result;
    }();
    return traced;
}

// The number of the first counted call in calls that is a kind of call
// ("rename") whose first path starts with from; 0 when there is none.
int firstCall(const QStringList &calls, const QString &kind, const QString &from)
{
    for (int i = 0; i < calls.size(); ++i) {
        const QStringList parts = calls.at(i).split(QLatin1Char(' '));
        if (parts.value(1) == kind && parts.value(2).startsWith(from))
            return i + 1;
    }
    return 0;
}

// The number (from 1) of the counted call that where names: a position over
// the whole run ("1", "1/4", "-1" the last), or the first, middle or last
// rename of a file into the installation, or the rename that marks the
// journal complete (the second rename of the journal's draft).
int cutPoint(const QString &where, const QStringList &calls)
{
    const int total = calls.size();
    if (where.contains(QLatin1Char('/'))) {
        const QStringList fraction = where.split(QLatin1Char('/'));
        return qMax(1, total * fraction.at(0).toInt() / fraction.at(1).toInt());
    }
    bool number = false;
    const int n = where.toInt(&number);
    if (number)
        return n > 0 ? n : total + 1 + n;

    QVector<int> moves;
    QVector<int> journalRenames;
    for (int i = 0; i < total; ++i) {
        const QStringList parts = calls.at(i).split(QLatin1Char(' '));
        if (parts.value(1) != QLatin1String("rename"))
            continue;
        if (parts.value(2).startsWith(QLatin1String("new/")))
            moves << i + 1;
        if (parts.value(2) == QLatin1String("journal.new"))
            journalRenames << i + 1;
    }
    if (where == QLatin1String("first move"))
        return moves.value(0);
    if (where == QLatin1String("middle move"))
        return moves.value(moves.size() / 2);
    if (where == QLatin1String("last move"))
        return moves.value(moves.size() - 1);
    if (where == QLatin1String("journal complete"))
        return journalRenames.value(1);
    return 0;
}

} // namespace

class TestInterruptedUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const Reference &traced = reference();
        QVERIFY2(traced.calls.size() > 3 * kReplacedFiles, "the traced run did not complete");
        QVERIFY(traced.newFiles != traced.oldFiles);
        QVERIFY(traced.newFiles.join(QLatin1Char('\n')).contains(QStringLiteral("/plugins/p0.so")));
    }

    void cutOff_data()
    {
        QTest::addColumn<QString>("where");
        for (const char *where : {"1", "2", "3", "1/4", "1/2", "3/4", "-2", "-1", "first move", "middle move",
                                  "last move", "journal complete"})
            QTest::newRow(where) << QString::fromLatin1(where);
    }

    void cutOff()
    {
        QFETCH(QString, where);
        const Reference &traced = reference();
        const int at = cutPoint(where, traced.calls);
        QVERIFY2(at >= 1 && at <= traced.calls.size(), qPrintable(where));
        qInfo().noquote() << "cut at" << traced.calls.at(at - 1);

        CutInstallation inst;
        QCOMPARE(inst.files(), traced.oldFiles);
        QCOMPARE(inst.cutRun(at).exitCode, -1);

        // No name is ever missing: the main program is there and runs, old or new.
        const QByteArray version = inst.runProgram();
        QVERIFY2(version == "old" || version == "new", version.constData());

        // The main program's start, in a copy of the cut-off installation.
        CutInstallation started;
        QVERIFY(QDir(started.dir).removeRecursively());
        QProcess copy;
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), inst.dir, started.dir});
        QVERIFY(copy.waitForFinished(kProgramTimeoutMs) && copy.exitCode() == 0);
        QCOMPARE(finishInterruptedUpdate(started.dir), started.hasLeftover());
        const QStringList recovered = started.files();
        QVERIFY2(recovered == traced.oldFiles || recovered == traced.newFiles,
                 qPrintable(recovered.join(QLatin1Char('\n'))));
        QVERIFY2(!started.hasLeftover(), qPrintable(started.tempEntries().join(QLatin1Char(' '))));
        QCOMPARE(started.runProgram(), recovered == traced.newFiles ? QByteArray("new") : QByteArray("old"));

        // Update run again as the dialog runs it: the new version, whole.
        const Installation::Run again = inst.run(inst.dialogArguments());
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(inst.files(), traced.newFiles);
        QCOMPARE(inst.tempEntries(), QStringList({"update.log", "update.zip", "update.zip.sig"}));
        QVERIFY2(readFile(inst.log).contains("size [" + QByteArray::number(packageEntries().size()) + "] "),
                 readFile(inst.log).constData());
        QTRY_COMPARE_WITH_TIMEOUT(inst.restarted().value(0), QByteArray("new"), kProgramTimeoutMs);
    }

    // A move that fails part-way is rolled back; cut off while it puts the
    // first kept file back, the rollback is taken up by the next run.
    void cutOffWhileRollingBack()
    {
        if (::geteuid() == 0)
            QSKIP("root may write into a read-only folder; the unprivileged run of this test covers it");
        QVector<PackageEntry> entries = packageEntries();
        entries.append(PackageEntry{"locked/file.txt", "cannot arrive"});
        // A folder of the installation that its owner made read-only: moving
        // a file into it fails after most files have been replaced.
        const auto lockedInstallation = [&](CutInstallation &inst) {
            QVERIFY(writeFile(inst.dir + "/locked/old.txt", "old"));
            inst.lock(inst.dir + "/locked");
        };
        CutInstallation tracedInst(entries);
        lockedInstallation(tracedInst);
        const QStringList before = tracedInst.files();
        const QStringList calls = tracedInst.tracedRun();
        QCOMPARE(tracedInst.files(), before);
        const int at = firstCall(calls, QStringLiteral("rename"), QStringLiteral("old/"));
        QVERIFY2(at > 0, qPrintable(calls.join(QLatin1Char('\n'))));

        CutInstallation inst(entries);
        lockedInstallation(inst);
        QCOMPARE(inst.cutRun(at).exitCode, -1);
        QVERIFY(inst.hasLeftover());
        QCOMPARE(inst.runProgram(), QByteArray("new"));

        QVERIFY(finishInterruptedUpdate(inst.dir));
        QCOMPARE(inst.files(), before);
        QVERIFY(!inst.hasLeftover());
        QCOMPARE(inst.runProgram(), QByteArray("old"));
    }

    // The main program itself, started on an installation whose update was
    // cut off, has Update finish it before it goes on.
    void mainProgramStartRecovers()
    {
        QVector<PackageEntry> entries = packageEntries();
        entries.removeFirst(); // the main program stays the real one
        CutInstallation inst(entries);
        QVERIFY(QFile::remove(inst.program));
        QVERIFY(QFile::copy(QStringLiteral(KORVAN_BIN), inst.program));
        QVERIFY(writeFile(inst.dir + "/config.ini", "[Setting]\nAutoLogin=false\nUpdateManifest=false\n"));

        // Cut off in the middle of the moves: stopped there, then killed.
        QProcess updater;
        inst.start(updater, inst.dialogArguments(),
                   fsCutEnvironment(Installation::environment(), {"KORVAN_FSCUT_STOP_AT", "rename:/lib/f3.txt"}));
        QVERIFY(updater.waitForStarted());
        QVERIFY(waitUntilStopped(updater.processId(), kProgramTimeoutMs));
        updater.kill();
        QVERIFY(updater.waitForFinished(kProgramTimeoutMs));
        QVERIFY(inst.hasLeftover());
        QCOMPARE(readFile(inst.dir + "/lib/f3.txt"), QByteArray("old lib/f3.txt"));
        QCOMPARE(readFile(inst.dir + "/lib/f2.txt"), QByteArray("new lib/f2.txt"));

        QTemporaryDir runtime;
        Program korvan;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        korvan.setProcessEnvironment(env);
        korvan.start(inst.program, QStringList());
        QVERIFY2(korvan.waitForStarted(kProgramTimeoutMs), qPrintable(korvan.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!inst.hasLeftover(), kProgramTimeoutMs);
        for (const PackageEntry &entry : qAsConst(entries)) {
            if (!entry.name.endsWith(QLatin1Char('/')))
                QCOMPARE(readFile(inst.dir + QLatin1Char('/') + entry.name), entry.data);
        }
        QCOMPARE(korvan.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestInterruptedUpdate)
#include "tst_interruptedupdate.moc"
