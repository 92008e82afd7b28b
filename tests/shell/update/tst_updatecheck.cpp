// The version check against the stand-in update server: what the dialog
// shows for each answer, and for none; an answer that would fill memory is
// cut off where it passes what a version answer can hold, however it is
// framed, and the stand-in could write no more of it than that and what
// the sockets between hold.

#include "standinprocess.h"
#include "updateinstallation.h"

#include <QJsonDocument>
#include <QJsonObject>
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
    QTest::addColumn<bool>("cutOff");   // the dialog aborted the answer

    const QString offered = QStringLiteral("检测到新版本: V");
    const QString ask = QLatin1String("\n\n") + UpdateText::kAskDownload;

    QTest::newRow("same version") << QStringList{"--version", "1.0.2.6", "--notes", "n"} << QByteArray()
                                  << UpdateText::kUpToDate << QString() << false;
    QTest::newRow("older version") << QStringList{"--version", "1.0.1.9"} << QByteArray() << UpdateText::kUpToDate
                                   << QString() << false;
    QTest::newRow("next version offered with its notes")
        << QStringList{"--version", "1.0.2.7", "--notes", "修复了若干问题\n新增更新校验"} << QByteArray()
        << offered + "1.0.2.7" << QStringLiteral("修复了若干问题\n新增更新校验") + ask << false;
    QTest::newRow("notes shown as plain text")
        << QStringList{"--version", "2.0.0.0", "--notes", "<b>粗体</b> &amp; <a href=\"x\">链接</a>"} << QByteArray()
        << offered + "2.0.0.0" << QStringLiteral("<b>粗体</b> &amp; <a href=\"x\">链接</a>") + ask << false;
    QTest::newRow("three parts are not newer") << QStringList{"--version", "1.0.3"} << QByteArray()
                                               << UpdateText::kUpToDate << QString() << false;
    QTest::newRow("two parts") << QStringList{"--version", "9.9"} << QByteArray() << UpdateText::kUpToDate
                               << QString() << false;
    QTest::newRow("verNum missing") << QStringList() << QByteArray(R"({"verInfo": "x"})") << UpdateText::kUpToDate
                                    << QString() << false;
    QTest::newRow("verNum not a string") << QStringList() << QByteArray(R"({"verNum": 16777735})")
                                         << UpdateText::kUpToDate << QString() << false;
    QTest::newRow("not JSON") << QStringList() << QByteArray("<html><body>502 Bad Gateway</body></html>")
                              << UpdateText::kFailed << QString() << false;
    QTest::newRow("JSON but no object") << QStringList() << QByteArray(R"(["1.0.2.7"])") << UpdateText::kChecking
                                        << QString() << false;
    QTest::newRow("empty body") << QStringList() << QByteArray("") << UpdateText::kChecking << QString() << false;
    QTest::newRow("no answer: closed port") << QStringList() << QByteArray() << UpdateText::kChecking << QString() << false;

    // What a version answer may hold, and no more: the stand-in's answer
    // and the blanks after it.
    const QStringList next{"--version", "1.0.2.7", "--notes", "n"};
    const int answerBytes = QJsonDocument(QJsonObject{{"verNum", "1.0.2.7"}, {"verInfo", "n"}})
                                .toJson(QJsonDocument::Compact)
                                .size();
    const auto padTo = [answerBytes](qint64 bytes) {
        return QStringList{"--pad", QStringLiteral("%1:/cv/").arg(bytes - answerBytes)};
    };
    QTest::newRow("answer at the limit") << next + padTo(QtUpdateDialog::kVersionReplyLimit) << QByteArray()
                                         << offered + "1.0.2.7" << "n" + ask << false;
    QTest::newRow("answer one byte past the limit") << next + padTo(QtUpdateDialog::kVersionReplyLimit + 1)
                                                    << QByteArray() << UpdateText::kFailed << QString() << true;
    QTest::newRow("answer without end") << next + QStringList{"--endless", "/cv/"} << QByteArray()
                                        << UpdateText::kFailed << QString() << true;
    QTest::newRow("a chunk of the largest size, without end")
        << next + QStringList{"--spoil", "huge-chunk:/cv/"} << QByteArray() << UpdateText::kFailed << QString() << true;
    QTest::newRow("header lines without end") << next + QStringList{"--spoil", "header-lines:/cv/"} << QByteArray()
                                              << UpdateText::kFailed << QString() << true;
    QTest::newRow("one header line without end") << next + QStringList{"--spoil", "header-line:/cv/"}
                                                 << QByteArray() << UpdateText::kFailed << QString() << true;
    QTest::newRow("a status line without end") << next + QStringList{"--spoil", "status-line:/cv/"} << QByteArray()
                                               << UpdateText::kFailed << QString() << true;
    // Asked for as it is, an answer is never inflated: compressed anyway, it
    // is no JSON, and one that would inflate to 256 MiB is cut off at the
    // limit of its compressed bytes.
    QTest::newRow("gzip-encoded answer") << next + QStringList{"--gzip", "/cv/"} << QByteArray()
                                         << UpdateText::kFailed << QString() << false;
    QTest::newRow("gzip-encoded answer inflating to 256 MiB")
        << next + QStringList{"--gzip", "/cv/", "--pad", "268435456:/cv/"} << QByteArray() << UpdateText::kFailed
        << QString() << true;
}

void TestUpdateCheck::answer()
{
    QFETCH(QStringList, serverArgs);
    QFETCH(QByteArray, cvBody);
    QFETCH(QString, status);
    QFETCH(QString, notes);
    QFETCH(bool, cutOff);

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
    QList<QNetworkReply::NetworkError> errors;
    connect(managerOf(dialog), &QNetworkAccessManager::finished, this,
            [&errors](QNetworkReply *reply) { errors << reply->error(); });
    // The dialog's own slot, connected first, has run when the spy counts.
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, 30000);
    QCOMPARE(errors.first() == QNetworkReply::OperationCanceledError, cutOff);

    QCOMPARE(dialog->statusLabel()->text(), status);
    QCOMPARE(dialog->notesView()->toPlainText(), notes);
    QCOMPARE(dialog->updateButton()->isEnabled(), !notes.isEmpty());
    QVERIFY(dialog->progressBar()->isHidden());
    if (serverUp)
        QCOMPARE(readTestFile(server.requestLog()), QByteArray("GET /cv/Korvan\t\n"));
    if (serverArgs.contains(QStringLiteral("--spoil"))) {
        QTRY_COMPARE_WITH_TIMEOUT(server.spoiledTaken().size(), 1, 30000);
        QVERIFY2(server.spoiledTaken().first() <= QtUpdateDialog::kVersionReplyLimit + StandinProcess::kSocketSlack,
                 QByteArray::number(server.spoiledTaken().first()).constData());
    }
    delete dialog;
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
