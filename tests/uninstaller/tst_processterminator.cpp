#include "fixturetree.h"
#include "processterminator.h"
#include "uninstalltarget.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// A long sleep started from a copy of the system's sleep program, so that its
// executable is a file of the test's own choosing; startedAs, when given, is
// the path it is started by (a link to the copy, say).
class Sleeper
{
public:
    explicit Sleeper(const QString &executable, const QString &startedAs = QString())
    {
        if (!QFile::copy(QStringLiteral("/bin/sleep"), executable))
            return;
        m_process.start(startedAs.isEmpty() ? executable : startedAs, {QStringLiteral("60")});
        m_process.waitForStarted();
    }
    ~Sleeper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

} // namespace

class TestProcessTerminator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef Q_OS_LINUX
        QSKIP("the process layer is tested on Linux");
#endif
        if (!QFileInfo(QStringLiteral("/bin/sleep")).isExecutable())
            QSKIP("needs /bin/sleep");
    }

    // Only the main program of this installation is asked to end: the same
    // program started from another directory and another program of the
    // installation keep running.
    void endsOnlyThisInstallationsMainProgram()
    {
        FixtureTree tree;
        QVERIFY(tree.isValid());
        const QString mainProgram = UninstallTarget::mainProgramPath(tree.root());
        Sleeper ours(mainProgram);
        Sleeper elsewhere(UninstallTarget::mainProgramPath(tree.outside()));
        Sleeper otherProgram(tree.path(QStringLiteral("Update")));
        for (Sleeper *sleeper : {&ours, &elsewhere, &otherProgram})
            QCOMPARE(sleeper->process().state(), QProcess::Running);

        QCOMPARE(ProcessTerminator::processesOf(mainProgram), QList<qint64>{ours.pid()});
        QCOMPARE(ProcessTerminator::terminate(mainProgram), QList<qint64>{ours.pid()});

        QVERIFY(ours.process().waitForFinished(30000));
        QCOMPARE(ours.process().exitStatus(), QProcess::CrashExit);
        QCOMPARE(elsewhere.process().state(), QProcess::Running);
        QCOMPARE(otherProgram.process().state(), QProcess::Running);
    }

    // A process is this installation's main program when its executable is
    // the file at that path, found by the path itself: the updater replaces
    // the program by a rename, after which the kernel names the running
    // executable "<path> (deleted)"; and a main program that is a link to
    // some other program must not make every process of that program a
    // target.
    void matchesThePathItself_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("ended");
        QTest::newRow("replaced by a rename while running") << "renamed" << true;
        QTest::newRow("deleted while running") << "deleted" << true;
        QTest::newRow("a link to a program outside") << "link" << false;
        QTest::newRow("a link to a program outside, started through it") << "link started" << false;
    }

    void matchesThePathItself()
    {
        QFETCH(QString, change);
        QFETCH(bool, ended);
        FixtureTree tree;
        QVERIFY(tree.isValid());
        const QString mainProgram = UninstallTarget::mainProgramPath(tree.root());
        const QString outsideProgram = tree.outside() + QStringLiteral("/sleeper");
        std::unique_ptr<Sleeper> sleeper;
        if (change == QLatin1String("renamed") || change == QLatin1String("deleted")) {
            sleeper = std::make_unique<Sleeper>(mainProgram);
            QCOMPARE(sleeper->process().state(), QProcess::Running);
            if (change == QLatin1String("renamed")) {
                // As the updater does: the new file replaces the old in one step.
                const QString next = mainProgram + QStringLiteral(".new");
                QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), next));
                QCOMPARE(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(mainProgram).constData()),
                         0);
            } else {
                QVERIFY(QFile::remove(mainProgram));
            }
        } else {
            QVERIFY(tree.addLink(mainProgram, outsideProgram));
            sleeper = std::make_unique<Sleeper>(outsideProgram,
                                                change == QLatin1String("link started") ? mainProgram : QString());
            QCOMPARE(sleeper->process().state(), QProcess::Running);
        }

        const QList<qint64> expected = ended ? QList<qint64>{sleeper->pid()} : QList<qint64>();
        QCOMPARE(ProcessTerminator::processesOf(mainProgram), expected);
        QCOMPARE(ProcessTerminator::terminate(mainProgram), expected);
        if (ended) {
            QVERIFY(sleeper->process().waitForFinished(-1));
            QCOMPARE(sleeper->process().exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(sleeper->process().state(), QProcess::Running);
        }
    }

    void nothingRunningOrNoFile_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("main program not running") << true;
        QTest::newRow("main program missing") << false;
    }

    void nothingRunningOrNoFile()
    {
        QFETCH(bool, fileExists);
        FixtureTree tree;
        QVERIFY(tree.isValid());
        const QString mainProgram = UninstallTarget::mainProgramPath(tree.root());
        if (fileExists)
            QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), mainProgram));
        QCOMPARE(ProcessTerminator::terminate(mainProgram), QList<qint64>());
    }
};

QTEST_GUILESS_MAIN(TestProcessTerminator)
#include "tst_processterminator.moc"
