// The whole road of an update, with every real part: the dialog downloads a
// signed package from the stand-in server and hands over to the built
// Update, which unpacks it over the installation and starts the new main
// program.

#include "standinprocess.h"
#include "testkeys.h"
#include "testsupport.h"
#include "updateinstallation.h"

#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A main program that notes "VERSION ARGUMENT-COUNT" in started.txt beside
// itself.
QByteArray mainProgram(const QByteArray &version)
{
    return "#!/bin/sh\n"
           "d=$(dirname \"$0\")\n"
           "printf '" + version + " %s\\n' \"$#\" > \"$d/started.tmp\"\n"
           "mv \"$d/started.tmp\" \"$d/started.txt\"\n";
}

} // namespace

class TestUpdateRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void fromCheckToRestart_data();
    void fromCheckToRestart();
};

void TestUpdateRoad::fromCheckToRestart_data()
{
    // temp/ as the dialog finds it: its mode, and whether another user has
    // put a package and a staging folder of theirs there (as root only).
    QTest::addColumn<int>("tempMode");
    QTest::addColumn<bool>("planted");
    QTest::newRow("private temp/") << 0700 << false;
    QTest::newRow("temp/ of an earlier version under umask 002 (0775), with another user's entries")
        << 0775 << true;
    QTest::newRow("temp/ open to the group (0770), with another user's entries") << 0770 << true;
}

void TestUpdateRoad::fromCheckToRestart()
{
    QFETCH(int, tempMode);
    QFETCH(bool, planted);
    UpdateInstallation inst;
    // Update restarts the program under the name the running one has.
    const QString programName = Platform::qAppName();
    const QString program = inst.dir + QLatin1Char('/') + Platform::executableName(programName);
    QVERIFY(writeTestFile(program, mainProgram("old"), kExecutableMode));
    QVERIFY(writeTestFile(inst.dir + "/lib/data.txt", "old data"));
    QVERIFY(QDir().mkpath(inst.temp));
    QVERIFY(QFile::copy(QStringLiteral(UPDATE_BIN), inst.updater));

    QTemporaryDir maker;
    const PackageSignature::KeyPair &keys = makerKeys();
    const QString package = maker.filePath(QStringLiteral("package.zip"));
    QVERIFY(writePackage(package, {
        {Platform::executableName(programName), mainProgram("new"), kExecutable},
        {"lib/data.txt", "new data"},
        {"文档/说明.txt", "说明"},
    }));
    StandinProcess server({"--version", "1.0.2.7", "--notes", "新版本", "--package", package,
                           "--package-name", "Korvan_1.0.2.7.zip",
                           "--signature", writeSignatureFile(maker, keys, readTestFile(package), "1.0.2.7")});
    QVERIFY2(server.start(), qPrintable(server.error()));
    QVERIFY(inst.prepare(server.port(), keys.publicKey));
    const QString plantedPackage = inst.temp + QStringLiteral("/Korvan_1.0.2.7.zip");
    const QString plantedStaging = inst.temp + QStringLiteral("/update-zzz999");
    if (planted && ::geteuid() == 0) {
        constexpr uid_t otherUser = 65533;
        QVERIFY(writeTestFile(plantedPackage, "planted"));
        QVERIFY(writeTestFile(plantedStaging + QStringLiteral("/new/Korvan"), "planted"));
        for (const QString &path : {plantedPackage, plantedStaging, plantedStaging + QStringLiteral("/new"),
                                    plantedStaging + QStringLiteral("/new/Korvan")})
            QVERIFY(::chown(QFile::encodeName(path).constData(), otherUser, otherUser) == 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(inst.temp).constData(), mode_t(tempMode)), 0);

    QWidget mainWindow;
    mainWindow.show();
    QPointer<QtUpdateDialog> dialog = new QtUpdateDialog(&mainWindow);
    dialog->show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->updateButton()->isEnabled(), 30000);
    dialog->updateButton()->click();
    QCOMPARE(runUntilQuit(), 0);
    QVERIFY(!mainWindow.isVisible());

    // Update waits a second, unpacks, records and starts the new program.
    const QString started = inst.dir + QStringLiteral("/started.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 60000);
    QCOMPARE(readTestFile(started), QByteArray("new 0\n"));
    QCOMPARE(readTestFile(program), mainProgram("new"));
    QCOMPARE(readTestFile(inst.dir + "/lib/data.txt"), QByteArray("new data"));
    QCOMPARE(readTestFile(inst.dir + "/文档/说明.txt"), QByteArray("说明"));
    const QByteArray record = readTestFile(inst.temp + QStringLiteral("/update.log"));
    QVERIFY2(record.startsWith("Update app [" + program.toLatin1() + "] at "), record.constData());
    QVERIFY2(record.contains("size [3] "), record.constData());
    QVERIFY(record.endsWith("\n\r"));
    // temp/ is the user's alone, and holds nothing of another's.
    QCOMPARE(QFileInfo(inst.temp).permissions() & QFile::Permissions(0x0077), QFile::Permissions());
    QVERIFY(!QFileInfo::exists(plantedStaging));
    // The verified package stays where it was downloaded, with its note.
    QCOMPARE(readTestFile(inst.temp + QStringLiteral("/Korvan_1.0.2.7.zip")), readTestFile(package));
    QVERIFY(readTestFile(inst.temp + QStringLiteral("/Korvan_1.0.2.7.zip.sig")).startsWith("1.0.2.7\n"));
    delete dialog;
}

QTEST_MAIN(TestUpdateRoad)
#include "tst_updateroad.moc"
