// The program as the local demo's update installs it: the same libraries
// linked with korvan_version_next. Its version is the next one everywhere the
// program shows or compares it, and the update server's offer of that version
// is then no longer an update.

#include "programversion.h"
#include "qttitlebar.h"
#include "standinprocess.h"
#include "updateinstallation.h"
#include "updateversion.h"

#include <QPointer>

class TestNextVersion : public QObject
{
    Q_OBJECT

private slots:
    void versionIsTheNextOne();
    void offerOfTheOwnVersion_data();
    void offerOfTheOwnVersion();
};

void TestNextVersion::versionIsTheNextOne()
{
    QCOMPARE(applicationVersionText(), QStringLiteral(KORVAN_NEXT_VERSION));
    QCOMPARE(ownVersionNumber(), versionNumber(QStringLiteral(KORVAN_NEXT_VERSION)));
    // Newer than the build's own version, which therefore offers it.
    QVERIFY(ownVersionNumber() > versionNumber(QStringLiteral(KORVAN_PROJECT_VERSION)));
}

void TestNextVersion::offerOfTheOwnVersion_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("status");

    QTest::newRow("its own version: nothing newer") << QStringLiteral(KORVAN_NEXT_VERSION) << UpdateText::kUpToDate;
    QTest::newRow("the version it replaced") << QStringLiteral(KORVAN_PROJECT_VERSION) << UpdateText::kUpToDate;
    QTest::newRow("a later one is still offered")
        << QStringLiteral("1.0.2.8") << QStringLiteral("检测到新版本: V1.0.2.8");
}

void TestNextVersion::offerOfTheOwnVersion()
{
    QFETCH(QString, offered);
    QFETCH(QString, status);

    StandinProcess server({QStringLiteral("--version"), offered, QStringLiteral("--notes"), QStringLiteral("n")});
    QVERIFY2(server.start(), qPrintable(server.error()));
    UpdateInstallation inst;
    QVERIFY(inst.prepare(server.port(), QByteArray()));

    QWidget mainWindow;
    QPointer<QtUpdateDialog> dialog = new QtUpdateDialog(&mainWindow);
    QLabel *title = dialog->titleBar()->findChild<QLabel *>(QStringLiteral("winTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("版本更新[%1]").arg(QLatin1String(KORVAN_NEXT_VERSION)));
    QSignalSpy replies(managerOf(dialog), &QNetworkAccessManager::finished);
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, 30000);
    QCOMPARE(dialog->statusLabel()->text(), status);
    QCOMPARE(dialog->updateButton()->isEnabled(), status != UpdateText::kUpToDate);
    delete dialog;
}

QTEST_MAIN(TestNextVersion)
#include "tst_nextversion.moc"
