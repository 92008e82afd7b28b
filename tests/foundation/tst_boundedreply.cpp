// Answers read within a limit, from the stand-in server (tools/standin) as a
// real process on loopback: what arrives, what is cut off, and that no more
// than the limit is ever held, however the answer is framed: the stand-in
// counts what it could write of an answer without end before the client
// hung up.
#include "boundednetworkaccessmanager.h"
#include "boundedreply.h"
#include "certtrust.h"
#include "standinprocess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtTest>

namespace {

// The cap handed to BoundedReply::limit; the padded rows are sized against it, so their body is
// exactly this long or one byte longer.
constexpr qint64 kLimit = 4096;
constexpr int kWaitMs = 60 * 1000;

// The stand-in's version answer, before any blanks.
int answerBytes()
{
    return QJsonDocument(QJsonObject{{"verNum", "1.0.2.7"}, {"verInfo", ""}}).toJson(QJsonDocument::Compact).size();
}

} // namespace

class TestBoundedReply : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    void answer_data()
    {
        QTest::addColumn<QStringList>("options"); // "TLS": the stand-in is asked over TLS
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QByteArray>("bodyStart"); // of a body read whole
        QTest::addColumn<int>("bodyBytes");

        // Filled with a count, this gives a --pad argument such as "4063:/cv/", the count before
        // the path the requests below use.
        const QString pad = QStringLiteral("%1:/cv/");
        // Written by answer() with kLimit + 1 bytes before each row; only the --package row serves
        // it.
        const QString package = m_files.filePath(QStringLiteral("p.zip"));
        QTest::newRow("at the limit: read whole")
            << QStringList{"--pad", pad.arg(kLimit - answerBytes())} << "/cv/Korvan" << false
            << QByteArray("{\"verInfo\"") << int(kLimit);
        // A pad of 4064 makes a 4097-byte body, the smallest one that must be cut off.
        QTest::newRow("a byte past it: cut off")
            << QStringList{"--pad", pad.arg(kLimit - answerBytes() + 1)} << "/cv/Korvan" << true << QByteArray() << 0;
        // The package is one byte past the limit and is sent with no Content-Length, so only
        // counting while reading can catch it.
        QTest::newRow("past it without a length: cut off")
            << QStringList{"--package", package, "--no-content-length"} << "/up/Korvan" << true << QByteArray() << 0;
        QTest::newRow("without end: cut off") << QStringList{"--endless", "/cv/"} << "/cv/Korvan" << true
                                              << QByteArray() << 0;
        QTest::newRow("without end over TLS: cut off")
            << QStringList{"--endless", "/cv/", "TLS"} << "/cv/Korvan" << true << QByteArray() << 0;
        // Framings Qt held whole before it handed anything over.
        QTest::newRow("a chunk of the largest size: cut off")
            << QStringList{"--spoil", "huge-chunk:/cv/"} << "/cv/Korvan" << true << QByteArray() << 0;
        QTest::newRow("a chunk of the largest size over TLS: cut off")
            << QStringList{"--spoil", "huge-chunk:/cv/", "TLS"} << "/cv/Korvan" << true << QByteArray() << 0;
        QTest::newRow("header lines without end: cut off")
            << QStringList{"--spoil", "header-lines:/cv/"} << "/cv/Korvan" << true << QByteArray() << 0;
        QTest::newRow("header lines without end over TLS: cut off")
            << QStringList{"--spoil", "header-lines:/cv/", "TLS"} << "/cv/Korvan" << true << QByteArray() << 0;
        QTest::newRow("one header line without end over TLS: cut off")
            << QStringList{"--spoil", "header-line:/cv/", "TLS"} << "/cv/Korvan" << true << QByteArray() << 0;
        QTest::newRow("a status line without end over TLS: cut off")
            << QStringList{"--spoil", "status-line:/cv/", "TLS"} << "/cv/Korvan" << true << QByteArray() << 0;
        // The compressed bytes as they came, never inflated.
        QTest::newRow("gzip-encoded: not inflated")
            << QStringList{"--gzip", "/cv/", "--pad", pad.arg(1024 * 1024)} << "/cv/Korvan" << false
            << QByteArray("\x1f\x8b") << -1;
    }
    void answer()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, path);
        QFETCH(bool, tooLarge);
        QFETCH(QByteArray, bodyStart);
        QFETCH(int, bodyBytes);

        QFile package(m_files.filePath(QStringLiteral("p.zip")));
        QVERIFY(package.open(QIODevice::WriteOnly));
        QVERIFY(package.write(QByteArray(int(kLimit) + 1, 'z')) == kLimit + 1);
        package.close();
        // TLS is a marker for this test, not a server option, so it is taken out before the
        // options are passed on; its presence picks https.
        const bool tls = options.removeAll("TLS") > 0;
        StandinProcess server(QStringList{"--version", "1.0.2.7"} + options);
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The server's authority must be trusted for the https request; a result above zero means
        // at least one certificate was added.
        if (tls)
            QVERIFY(CertTrust::addTrustedCaFile(server.caFile()) > 0);

        BoundedNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                                         .arg(QLatin1String(tls ? "https" : "http"))
                                         .arg(server.port())
                                         .arg(path)));
        // prepare works on the request and limit on the reply, so they sit on either side of get.
        BoundedReply::prepare(request);
        QNetworkReply *reply = manager.get(request);
        // Sees what arrived before the limit may cut the reply off.
        qint64 mostHeld = 0;
        connect(reply, &QNetworkReply::readyRead, this, [&] { mostHeld = qMax(mostHeld, reply->bytesAvailable()); });
        BoundedReply::limit(reply, kLimit);
        // Cut-off rows must finish too, by cancellation, so a reply still open after kWaitMs fails
        // the row.
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, kWaitMs));

        // Whatever the framing, the reply never held more than one byte past the limit; the
        // message gives the largest count seen.
        QVERIFY2(mostHeld <= kLimit + 1, QByteArray::number(mostHeld).constData());
        QCOMPARE(BoundedReply::isTooLarge(reply), tooLarge);
        QCOMPARE(reply->error(), tooLarge ? QNetworkReply::OperationCanceledError : QNetworkReply::NoError);
        if (!tooLarge) {
            const QByteArray body = reply->readAll();
            QVERIFY(body.startsWith(bodyStart));
            // A bodyBytes of -1 marks the gzip row, whose exact size is not checked, only that it
            // stays under the limit.
            if (bodyBytes >= 0)
                QCOMPARE(body.size(), bodyBytes);
            else
                QVERIFY(body.size() < kLimit);
        }
        delete reply;
        // Only spoil rows are checked: the compare retries until the server lists one count, and
        // that count, what it wrote before the client hung up, may pass kLimit only by
        // StandinProcess::kSocketSlack.
        if (options.contains(QStringLiteral("--spoil"))) {
            QTRY_COMPARE_WITH_TIMEOUT(server.spoiledTaken().size(), 1, kWaitMs);
            QVERIFY2(server.spoiledTaken().first() <= kLimit + StandinProcess::kSocketSlack,
                     QByteArray::number(server.spoiledTaken().first()).constData());
        }
    }

private:
    QTemporaryDir m_files;
};

QTEST_GUILESS_MAIN(TestBoundedReply)
#include "tst_boundedreply.moc"
