// Quitting while a project download runs: the program ends normally, and
// neither the repository tool nor any git process it started is left.
#include "appenvironment.h"
#include "repofixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// Processes whose environment carries marker: the driver and everything it
// started (the tool, git, the hook). Zombies have no environment left.
QStringList processesWith(const QByteArray &marker)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(marker))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        cmdline.open(QIODevice::ReadOnly);
        found << pid + QLatin1Char(' ') + QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '));
    }
    return found;
}

} // namespace

class TestQuitDuringDownload : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    std::unique_ptr<RepoFixture> m_fixture;

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_fixture = std::make_unique<RepoFixture>(m_root.path());
        QVERIFY2(m_fixture->buildStandard(), qPrintable(m_fixture->errorString()));
        QVERIFY(m_fixture->installTool());
        initAppEnvironment(m_fixture->installationPath());
        QVERIFY(m_fixture->initWorkspace());
        QFile config(m_fixture->installationPath() + QStringLiteral("/config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[Setting]\nAutoLogin=false\nUpdateManifest=false\n");
    }

    void quitDuringDownload_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("a project download held up in git") << "board-b/docs#board-b/docs";
        QTest::newRow("a project whose path has a blank") << "board-a/example code#board-a/examples";
    }
    void quitDuringDownload()
    {
        QFETCH(QString, key);
        // git, through a hook that only the user's own configuration may set,
        // marks that it runs and then holds the download up for ten minutes.
        QTemporaryDir home;
        const QString reached = home.filePath(QStringLiteral("reached-git"));
        const QString hook = home.filePath(QStringLiteral("slow-pack-objects"));
        {
            QFile script(hook);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n: > \"$KORVAN_QUIT_WHEN\"\nexec sleep 600\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
            QFile gitConfig(home.filePath(QStringLiteral(".gitconfig")));
            QVERIFY(gitConfig.open(QIODevice::WriteOnly));
            gitConfig.write("[uploadpack]\n\tpackObjectsHook = " + hook.toUtf8() + "\n");
        }
        const QByteArray marker = "KORVAN_QUIT_TEST=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("KORVAN_QUIT_WHEN"), reached);
        environment.insert(QString::fromLatin1(marker.split('=').at(0)), QString::fromLatin1(marker.split('=').at(1)));
        QProcess driver;
        driver.setProcessEnvironment(environment);
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QStringLiteral(KORVAN_QUIT_DRIVER), {m_fixture->installationPath(), key});
        QVERIFY2(driver.waitForStarted(-1), qPrintable(driver.errorString()));
        QVERIFY(driver.waitForFinished(-1));

        QCOMPARE(driver.readAllStandardOutput(), QByteArray("quitting while git runs\n"));
        QVERIFY(QFileInfo::exists(reached));
        QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(driver.exitCode(), 0);
        // Killed processes may take a moment to be gone; a process left running stays.
        QTRY_COMPARE_WITH_TIMEOUT(processesWith(marker), QStringList(), 20000);
    }
};

QTEST_GUILESS_MAIN(TestQuitDuringDownload)
#include "tst_quitduringdownload.moc"
