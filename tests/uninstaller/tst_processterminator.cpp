#include "fixturetree.h"
#include "processterminator.h"
#include "uninstalltarget.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

// A long sleep started from a copy of the system's sleep program, so that its
// executable is a file of the test's own choosing.
class Sleeper
{
public:
    explicit Sleeper(const QString &executable)
    {
        if (!QFile::copy(QStringLiteral("/bin/sleep"), executable))
            return;
        m_process.start(executable, {QStringLiteral("60")});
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

        QVERIFY(ours.process().waitForFinished(5000));
        QCOMPARE(ours.process().exitStatus(), QProcess::CrashExit);
        QCOMPARE(elsewhere.process().state(), QProcess::Running);
        QCOMPARE(otherProgram.process().state(), QProcess::Running);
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
