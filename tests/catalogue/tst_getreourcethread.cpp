#include "appenvironment.h"
#include "getreourcethread.h"
#include "platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The listing runner against the stand-in tool (fakerepotool.cpp), whose
// behaviour is chosen by its last argument.
class TestGetReourceThread : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString workspace() const { return m_dir->path() + QStringLiteral("/workspace"); }
    QString toolPath() const
    {
        return workspace() + QStringLiteral("/Korvan/") + Platform::executableName(Platform::kRepoTool);
    }
    static bool processGone(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(QFileInfo(toolPath()).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(KORVAN_FAKE_REPO_TOOL), toolPath()));
        initAppEnvironment(workspace() + QStringLiteral("/Korvan"));
        GetReourceThread::instance()->setLimit(GetReourceThread::kDefaultLimitMs);
    }

    void runsInTheWorkspaceRootWithTheArguments()
    {
        GetReourceThread *runner = GetReourceThread::instance();
        QCOMPARE(runner, GetReourceThread::instance());
        QCOMPARE(runner->limit(), 30000);
        const QStringList arguments{"list", "-a", "-r", "two words; $(x)"};
        QCOMPARE(runner->runList(arguments),
                 arguments.join(QLatin1Char('|')) + QStringLiteral("\r\n") + QDir(workspace()).canonicalPath()
                     + QStringLiteral("\r\n"));
        QVERIFY(!runner->isRunning());
    }

    void decodesUtf8AcrossWrites()
    {
        QCOMPARE(GetReourceThread::instance()->runList({"list", "utf8"}), QStringLiteral("资料\r\n"));
    }

    void aMissingToolGivesNothing()
    {
        QVERIFY(QFile::remove(toolPath()));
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
        QVERIFY(clock.elapsed() < 10000);

        QFile file(workspace() + QStringLiteral("/pids"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> pids = file.readAll().split(' ');
        QCOMPARE(pids.size(), 2);
        QVERIFY(processGone(pids.at(0).toLongLong()));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pids.at(1).toLongLong()), 5000);

        // The next run is whole again.
        runner->setLimit(GetReourceThread::kDefaultLimitMs);
        QCOMPARE(runner->runList({"list", "utf8"}), QStringLiteral("资料\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestGetReourceThread)
#include "tst_getreourcethread.moc"
