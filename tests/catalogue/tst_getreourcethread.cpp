#include "faketoolinstallation.h"
#include "getreourcethread.h"

#include <QElapsedTimer>
#include <QtTest>

// The listing runner against the stand-in tool (fakerepotool.cpp), whose
// behaviour is chosen by its last argument.
class TestGetReourceThread : public QObject
{
    Q_OBJECT
private:
    FakeToolInstallation m_installation;

private slots:
    void init()
    {
        QVERIFY(m_installation.setUp());
        GetReourceThread::instance()->setLimit(GetReourceThread::kDefaultLimitMs);
    }

    void runsInTheWorkspaceRootWithTheArguments()
    {
        GetReourceThread *runner = GetReourceThread::instance();
        QCOMPARE(runner, GetReourceThread::instance());
        QCOMPARE(runner->limit(), 30000);
        const QStringList arguments{"list", "-a", "-r", "two words; $(x)"};
        QCOMPARE(runner->runList(arguments),
                 arguments.join(QLatin1Char('|')) + QStringLiteral("\r\n") + QDir(m_installation.workspace()).canonicalPath()
                     + QStringLiteral("\r\n"));
        QVERIFY(!runner->isRunning());
    }

    void decodesUtf8AcrossWrites()
    {
        QCOMPARE(GetReourceThread::instance()->runList({"list", "utf8"}), QStringLiteral("资料\r\n"));
    }

    // Decoded whole: a NUL byte neither cuts the output nor is lost.
    void keepsTheOutputAfterANul()
    {
        QCOMPARE(GetReourceThread::instance()->runList({"list", "nul"}),
                 QStringLiteral("a\0b :,: n :,: u\r\nc :,: m :,: v\r\n"));
    }

    void aMissingToolGivesNothing()
    {
        QVERIFY(QFile::remove(m_installation.toolPath()));
        QCOMPARE(GetReourceThread::instance()->runList({"list", "-g", "x"}), QString());
    }

    void theLimitCutsTheRunAndKillsTheTool()
    {
        GetReourceThread *runner = GetReourceThread::instance();
        runner->setLimit(1500);
        QElapsedTimer clock;
        clock.start();
        // The tool writes a line, then hangs with a child of its own.
        QCOMPARE(runner->runList({"list", "hang"}), QStringLiteral("waiting\r\n"));
        QVERIFY(clock.elapsed() < 30000); // cut by the limit: the tool would hang for ever

        QFile file(m_installation.workspace() + QStringLiteral("/pids"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> pids = file.readAll().split(' ');
        QCOMPARE(pids.size(), 2);
        QVERIFY(FakeToolInstallation::processGone(pids.at(0).toLongLong()));
        QTRY_VERIFY_WITH_TIMEOUT(FakeToolInstallation::processGone(pids.at(1).toLongLong()), 30000);

        // The next run is whole again.
        runner->setLimit(GetReourceThread::kDefaultLimitMs);
        QCOMPARE(runner->runList({"list", "utf8"}), QStringLiteral("资料\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestGetReourceThread)
#include "tst_getreourcethread.moc"
