// The version check against the stand-in update server: what the dialog
// shows for each answer, and for none.

#include "standinprocess.h"
#include "updateinstallation.h"

#include <QPointer>

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void answer_data();
    void answer();
};

void TestUpdateCheck::answer_data()
{
    // serverArgs null: no server at all (a closed port). cvBody non-null:
    // served as it stands in place of a JSON answer.
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QByteArray>("cvBody");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("notes"); // non-empty: the update is offered

    const QString offered = QStringLiteral("检测到新版本: V");
    const QString ask = QLatin1String("\n\n") + UpdateText::kAskDownload;

    QTest::newRow("same version") << QStringList{"--version", "1.0.2.6", "--notes", "n"} << QByteArray()
                                  << UpdateText::kUpToDate << QString();
    QTest::newRow("older version") << QStringList{"--version", "1.0.1.9"} << QByteArray() << UpdateText::kUpToDate
                                   << QString();
    QTest::newRow("next version offered with its notes")
        << QStringList{"--version", "1.0.2.7", "--notes", "修复了若干问题\n新增更新校验"} << QByteArray()
        << offered + "1.0.2.7" << QStringLiteral("修复了若干问题\n新增更新校验") + ask;
    QTest::newRow("notes shown as plain text")
        << QStringList{"--version", "2.0.0.0", "--notes", "<b>粗体</b> &amp; <a href=\"x\">链接</a>"} << QByteArray()
        << offered + "2.0.0.0" << QStringLiteral("<b>粗体</b> &amp; <a href=\"x\">链接</a>") + ask;
    QTest::newRow("three parts are not newer") << QStringList{"--version", "1.0.3"} << QByteArray()
                                               << UpdateText::kUpToDate << QString();
    QTest::newRow("two parts") << QStringList{"--version", "9.9"} << QByteArray() << UpdateText::kUpToDate
                               << QString();
    QTest::newRow("verNum missing") << QStringList() << QByteArray(R"({"verInfo": "x"})") << UpdateText::kUpToDate
                                    << QString();
    QTest::newRow("verNum not a string") << QStringList() << QByteArray(R"({"verNum": 16777735})")
                                         << UpdateText::kUpToDate << QString();
    QTest::newRow("not JSON") << QStringList() << QByteArray("<html><body>502 Bad Gateway</body></html>")
                              << UpdateText::kFailed << QString();
    QTest::newRow("JSON but no object") << QStringList() << QByteArray(R"(["1.0.2.7"])") << UpdateText::kChecking
                                        << QString();
    QTest::newRow("empty body") << QStringList() << QByteArray("") << UpdateText::kChecking << QString();
    QTest::newRow("no answer: closed port") << QStringList() << QByteArray() << UpdateText::kChecking << QString();
}

void TestUpdateCheck::answer()
{
    QFETCH(QStringList, serverArgs);
    QFETCH(QByteArray, cvBody);
    QFETCH(QString, status);
    QFETCH(QString, notes);

    QTemporaryDir scratch;
    if (!cvBody.isNull()) {
        const QString bodyFile = scratch.filePath(QStringLiteral("cv-body"));
        QVERIFY(writeTestFile(bodyFile, cvBody));
        serverArgs << QStringLiteral("--cv-body") << bodyFile;
    }
    const bool serverUp = !serverArgs.isEmpty();
    StandinProcess server(serverArgs);
    if (serverUp)
        QVERIFY2(server.start(), qPrintable(server.error()));
    UpdateInstallation inst;
    QVERIFY(inst.prepare(serverUp ? server.port() : closedPort(), QByteArray()));

    QWidget mainWindow;
    QPointer<QtUpdateDialog> dialog = new QtUpdateDialog(&mainWindow);
    QSignalSpy replies(managerOf(dialog), &QNetworkAccessManager::finished);
    // The dialog's own slot, connected first, has run when the spy counts.
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, 30000);

    QCOMPARE(dialog->statusLabel()->text(), status);
    QCOMPARE(dialog->notesView()->toPlainText(), notes);
    QCOMPARE(dialog->updateButton()->isEnabled(), !notes.isEmpty());
    QVERIFY(dialog->progressBar()->isHidden());
    if (serverUp)
        QCOMPARE(readTestFile(server.requestLog()), QByteArray("GET /cv/Korvan\t\n"));
    delete dialog;
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
