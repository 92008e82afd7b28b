// The whole road of an update, with every real part: the dialog downloads a
// signed package from the stand-in server and hands over to the built
// Update, which unpacks it over the installation and starts the new main
// program.

#include "standinprocess.h"
#include "testkeys.h"
#include "testsupport.h"
#include "updateinstallation.h"

#include <QPointer>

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
    void fromCheckToRestart();
};

void TestUpdateRoad::fromCheckToRestart()
{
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
    // The verified package stays where it was downloaded, with its note.
    QCOMPARE(readTestFile(inst.temp + QStringLiteral("/Korvan_1.0.2.7.zip")), readTestFile(package));
    QVERIFY(readTestFile(inst.temp + QStringLiteral("/Korvan_1.0.2.7.zip.sig")).startsWith("1.0.2.7\n"));
    delete dialog;
}

QTEST_MAIN(TestUpdateRoad)
#include "tst_updateroad.moc"
