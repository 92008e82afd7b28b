// The real program, started as a user starts it on an installation whose
// last update was cut off: it runs Update to finish it before any other
// window, saying so while Update runs, and when Update cannot finish it (or
// is missing) it says so with Update's reason before it goes on. Read from
// the program's log; tst_recoveryatstart shows the note and the box.
#include "programinstallation.h"
#include "startedprogram.h"
#include "testfiles.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWaitMs = 60000;
constexpr char kRunning[] = "update recovery: an update was cut off; finishing or rolling it back with";
constexpr char kNotWhole[] = "update recovery: the cut-off update did not end whole:";

} // namespace

class TestStartRecovery : public QObject
{
    Q_OBJECT
private slots:
    void toldAtStart_data()
    {
        QTest::addColumn<bool>("updaterPresent");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("Update cannot finish it") << true << QByteArray("cannot roll back lib/f3.txt: Permission denied");
        QTest::newRow("Update is missing") << false << QByteArray("/Update is missing");
    }
    void toldAtStart()
    {
        QFETCH(bool, updaterPresent);
        QFETCH(QByteArray, reason);
        QTemporaryDir root;
        const QString dir = writeProgramInstallation(root.path(), QStringLiteral(KORVAN_BIN),
                                                     QUrl(QStringLiteral("http://127.0.0.1:9/a")), true);
        QVERIFY(!dir.isEmpty());
        QVERIFY(QDir().mkpath(dir + QStringLiteral("temp/update-abc123")));
        if (updaterPresent) {
            // Holds until the test has seen the program wait for it.
            QVERIFY(writeTestFile(dir + QStringLiteral("Update"),
                                  "#!/bin/sh\n"
                                  "d=$(dirname \"$0\")\n"
                                  "printf '%s\\n' \"$@\" > \"$d/recover-args.txt\"\n"
                                  "while [ ! -e \"$d/release\" ]; do sleep 0.02; done\n"
                                  "echo '" + reason + "' >&2\n"
                                  "exit 1\n",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }

        Program korvan;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        korvan.setProcessEnvironment(env);
        korvan.start(dir + QStringLiteral("Korvan"), QStringList());
        QVERIFY2(korvan.waitForStarted(kWaitMs), qPrintable(korvan.errorString()));
        if (updaterPresent) {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir + QStringLiteral("recover-args.txt")), kWaitMs);
            QCOMPARE(readTestFile(dir + QStringLiteral("recover-args.txt")), QByteArray("--recover\n"));
            QTRY_VERIFY_WITH_TIMEOUT(korvan.errorOutput().contains(kRunning), kWaitMs);
            QVERIFY(!korvan.errorOutput().contains(kNotWhole));
            QVERIFY(writeTestFile(dir + QStringLiteral("release"), ""));
        }
        QTRY_VERIFY_WITH_TIMEOUT(korvan.errorOutput().contains(kNotWhole) || korvan.state() == QProcess::NotRunning,
                                 kWaitMs);
        const QByteArray log = korvan.errorOutput();
        const int told = log.indexOf(kNotWhole);
        QVERIFY2(told >= 0, log.constData());
        QVERIFY2(log.indexOf(reason, told) > told, log.constData());
        // Said before the main window and its catalogue: the box holds the start.
        QVERIFY2(!log.contains("catalogue loaded"), log.constData());
        QCOMPARE(korvan.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestStartRecovery)
#include "tst_startrecovery.moc"
