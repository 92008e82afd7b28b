#include "instancechannel.h"
#include "startedprogram.h"
#include "startup.h"
#include "treesnapshot.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// A copy of the main program in its own installation directory, started with
// a private runtime directory so that it never meets a real instance.
struct Installation
{
    QTemporaryDir root;
    QString dir;
    QString exe;

    explicit Installation(const QString &name = QStringLiteral("Korvan 安装"))
    {
        dir = QFileInfo(root.path()).canonicalFilePath() + QLatin1Char('/') + name;
        QDir().mkpath(dir);
        exe = dir + QStringLiteral("/Korvan");
        QFile::copy(QStringLiteral(KORVAN_BIN), exe);
        // Settings that keep a first start quiet and off the network.
        QFile ini(dir + QStringLiteral("/config.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Setting]\nAutoLogin=false\nUpdateManifest=false\n");
    }
    QString channel(const QString &runtime) const
    {
        return InstanceChannel::channelPath(instanceId(dir), runtime);
    }
};

// How long a started program may take to start, hand over or answer; on a
// loaded machine that takes seconds.
constexpr int kProgramWaitMs = 60000;

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime; // private XDG_RUNTIME_DIR for the started programs

    // runtime: the XDG runtime directory of the started programs, by default m_runtime.
    QProcessEnvironment environment(const QString &runtime = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.isEmpty() ? m_runtime.path() : runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Should a test open a page, the web engine needs this as root (CI).
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        return env;
    }

    void start(QProcess &process, const Installation &install, const QString &runtime = QString())
    {
        process.setProcessEnvironment(environment(runtime));
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(install.exe, QStringList());
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    }

    // The first instance is ready once it listens on its socket.
    void waitUntilListening(const Installation &install)
    {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(install.channel(m_runtime.path())), kProgramWaitMs);
    }

    // While first may not listen yet, a start finds no one to hand its
    // message to: starts follow one another, each ending with status 0,
    // until first reports one.
    void startUntilActivated(Program &first, const Installation &install, const QString &runtime, bool *activated)
    {
        QDeadlineTimer deadline(kProgramWaitMs);
        *activated = false;
        while (!*activated && !deadline.hasExpired()) {
            Program another;
            start(another, install, runtime);
            QVERIFY(another.waitForFinished(kProgramWaitMs));
            QCOMPARE(another.exitCode(), 0);
            *activated = QTest::qWaitFor([&] { return first.errorOutput().contains("activation requested"); }, 2000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFileInfo::exists(QStringLiteral(KORVAN_BIN)));
    }

    void instanceId_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("id");
        QTest::newRow("windows folder") << "C:/Tools/App" << "C:ToolsAppkorvan";
        QTest::newRow("two levels") << "D:/a/b" << "D:abkorvan";
        QTest::newRow("linux folder") << "/opt/korvan" << "optkorvankorvan";
        QTest::newRow("file-system root") << "/" << "korvan";
    }
    void instanceId()
    {
        QFETCH(QString, dir);
        QFETCH(QString, id);
        QCOMPARE(::instanceId(dir), id);
    }

    void channelInProcess()
    {
        const QString id = QStringLiteral("tst-channel-") + QString::number(QCoreApplication::applicationPid());
        {
            InstanceChannel primary(id);
            QVERIFY(!primary.isRunning());
            QVERIFY(!primary.sendMessage(QStringLiteral("x"), 100)); // the primary has nobody to tell

            QSignalSpy received(&primary, &InstanceChannel::messageReceived);
            InstanceChannel second(id);
            QVERIFY(second.isRunning());
            QVERIFY(second.sendMessage(QStringLiteral("raise_window_noop 中文"), 1000));
            QTRY_COMPARE(received.count(), 1);
            QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("raise_window_noop 中文"));
        }
        // Once the primary is gone the id is free again.
        InstanceChannel next(id);
        QVERIFY(!next.isRunning());
    }

    void channelPathIsShort()
    {
        const QString longId = QString(500, QLatin1Char('x'));
        const QString path = InstanceChannel::channelPath(longId, QStringLiteral("/run/user/1000"));
        QCOMPARE(path, QStringLiteral("/run/user/1000/korvan-") + path.right(16));
    }

    // The socket's path fits a socket's address whatever the runtime and
    // temporary folders: beside the lock where it fits, else in the user's
    // private folder, one socket per lock.
    void socketPathFits_data()
    {
        QTest::addColumn<int>("runtimeLength");
        QTest::addColumn<bool>("longTemporaryFolder");
        QTest::newRow("short runtime folder: beside the lock") << 30 << false;
        QTest::newRow("150-character runtime folder") << 150 << false;
        QTest::newRow("long runtime and temporary folders") << 150 << true;
    }
    void socketPathFits()
    {
        QFETCH(int, runtimeLength);
        QFETCH(bool, longTemporaryFolder);
        QTemporaryDir base;
        const auto longPath = [&](int length) {
            QString path = QFileInfo(base.path()).canonicalFilePath();
            while (path.size() < length)
                path += QStringLiteral("/folder-of-a-long-name");
            path.truncate(length);
            return path;
        };
        const QString runtime = longPath(runtimeLength);
        const QByteArray previousTemp = qgetenv("TMPDIR");
        if (longTemporaryFolder) {
            QVERIFY(QDir().mkpath(longPath(120)));
            qputenv("TMPDIR", QFile::encodeName(longPath(120)));
        }
        const QString channel = InstanceChannel::channelPath(QStringLiteral("C:ToolsAppkorvan"), runtime);
        const QString socket = InstanceChannel::socketPath(channel);
        const QString other = InstanceChannel::socketPath(InstanceChannel::channelPath(QStringLiteral("Dkorvan"), runtime));
        qputenv("TMPDIR", previousTemp);

        QVERIFY2(QFile::encodeName(socket).size() <= 107, qPrintable(socket));
        QVERIFY(!socket.isEmpty() && other != socket);
        if (QFile::encodeName(channel).size() <= 107) {
            QCOMPARE(socket, channel);
            return;
        }
        const QFileInfo folder(QFileInfo(socket).absolutePath());
        QVERIFY(folder.isDir() && !folder.isSymLink());
        QCOMPARE(folder.ownerId(), uint(::geteuid()));
        // Owner's bits and nothing for group and others (0700).
        const QFileDevice::Permissions ownerAndOthers(0x70ff);
        QCOMPARE(folder.permissions() & ownerAndOthers,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(folder.absolutePath(), longTemporaryFolder ? QStringLiteral("/tmp") : QDir::tempPath());
    }

    void secondStartRaisesFirst()
    {
        Installation install;
        Program first;
        start(first, install);
        waitUntilListening(install);

        // The socket exists before the first instance has finished starting
        // (it still creates its working files); a message is handled only
        // once its event loop runs, so one round trip marks the end of start-up.
        const auto secondStart = [this, &install] {
            Program second;
            start(second, install);
            QVERIFY(second.waitForFinished(kProgramWaitMs));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
        };
        const QByteArray activated("activation requested");
        secondStart();
        QTRY_VERIFY_WITH_TIMEOUT(first.errorOutput().count(activated) == 1, kProgramWaitMs);
        const QStringList before = treeSnapshot(install.dir, SnapshotTimes::With);

        secondStart();
        QTRY_VERIFY_WITH_TIMEOUT(first.errorOutput().count(activated) == 2, kProgramWaitMs);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(treeSnapshot(install.dir, SnapshotTimes::With), before);
    }

    // A runtime directory too long for a socket's address (at most 107
    // bytes): the socket goes elsewhere, and a second start still brings the
    // first window forward.
    void longRuntimeDirectory()
    {
        QTemporaryDir base;
        QString runtime = QFileInfo(base.path()).canonicalFilePath();
        while (runtime.size() < 150)
            runtime += QStringLiteral("/runtime-folder-of-a-long-name");
        runtime.truncate(150);
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        Installation install;
        Program first;
        start(first, install, runtime);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(install.channel(runtime) + QStringLiteral(".lock")), kProgramWaitMs);

        // The lock is taken before the socket listens.
        bool activated = false;
        startUntilActivated(first, install, runtime, &activated);
        QVERIFY2(activated, first.errorOutput().constData());
        QVERIFY(!first.errorOutput().contains("cannot listen"));
        QCOMPARE(first.state(), QProcess::Running);
    }

    void installationsRunSideBySide()
    {
        Installation a(QStringLiteral("a"));
        Installation b(QStringLiteral("b"));
        Program first, second;
        start(first, a);
        start(second, b);
        waitUntilListening(a);
        waitUntilListening(b);
        QTest::qWait(300);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(second.state(), QProcess::Running);
    }

    void killedInstanceIsTakenOver()
    {
        Installation install;
        Program first;
        start(first, install);
        waitUntilListening(install);
        first.kill(); // no clean-up: lock and socket stay behind
        QVERIFY(first.waitForFinished(5000));
        QVERIFY(QFileInfo::exists(install.channel(m_runtime.path()) + QStringLiteral(".lock")));

        Program next;
        start(next, install);
        QVERIFY(!next.waitForFinished(1500)); // it did not hand over and end
        QCOMPARE(next.state(), QProcess::Running);

        // The stale socket file is there before next listens.
        bool activated = false;
        startUntilActivated(next, install, QString(), &activated);
        QVERIFY(activated);
        QCOMPARE(next.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
