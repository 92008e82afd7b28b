/*
 * Table test of packageFileName. The function takes the raw bytes of a Content-Disposition header
 * and returns the name to save an update package under, or an empty string when it refuses the
 * header. Each row pairs a header with the expected name, so a new case is one new row.
 */
#include "packagefilename.h"

#include <QtTest>

class TestPackageFileName : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
};

void TestPackageFileName::fileName_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("name"); // empty: refused

    QTest::newRow("plain") << QByteArray("attachment; filename=Korvan_1.0.2.7.zip") << "Korvan_1.0.2.7.zip";
    QTest::newRow("filename= alone") << QByteArray("filename=a.zip") << "a.zip";
    QTest::newRow("UTF-8 name") << QByteArray("attachment; filename=更新 包.zip") << "更新 包.zip";
    // Only the last path part is kept, whether the separators are slashes or backslashes. So
    // ../x.zip, /etc/x.zip and ..\..\x.zip all give just x.zip.
    QTest::newRow("parent step dropped") << QByteArray("attachment; filename=../x.zip") << "x.zip";
    QTest::newRow("absolute path dropped") << QByteArray("attachment; filename=/etc/x.zip") << "x.zip";
    QTest::newRow("backslash path dropped") << QByteArray("attachment; filename=..\\..\\x.zip") << "x.zip";
    // The name is everything after the first filename=, so the second key stays inside it. It is
    // kept because the whole text still ends in zip.
    QTest::newRow("first filename= counts")
        << QByteArray("attachment; filename=a.zip; filename=b.zip") << "a.zip; filename=b.zip";
    // The required ending is zip, not .zip, and case counts: x.ZIP is refused further down.
    QTest::newRow("only a zip ending") << QByteArray("attachment; filename=zip") << "zip";

    QTest::newRow("quoted name ends in a quote") << QByteArray("attachment; filename=\"x.zip\"") << "";
    QTest::newRow("more parameters after the name") << QByteArray("attachment; filename=x.zip; size=3") << "";
    QTest::newRow("other ending") << QByteArray("attachment; filename=x.exe") << "";
    QTest::newRow("ending in another case") << QByteArray("attachment; filename=x.ZIP") << "";
    QTest::newRow("empty name") << QByteArray("attachment; filename=") << "";
    QTest::newRow("ends in a slash") << QByteArray("attachment; filename=x.zip/") << "";
    QTest::newRow("dot dot") << QByteArray("attachment; filename=a/..") << "";
    QTest::newRow("control character") << QByteArray("attachment; filename=a\tb.zip") << "";
    QTest::newRow("DEL character") << QByteArray("attachment; filename=a\x7f.zip") << "";
    QTest::newRow("C1 control character") << QByteArray("attachment; filename=a\xc2\x85.zip") << "";
    QTest::newRow("no filename=") << QByteArray("attachment") << "";
    QTest::newRow("other case of the key") << QByteArray("attachment; FILENAME=x.zip") << "";
    QTest::newRow("no header") << QByteArray() << "";
}

void TestPackageFileName::fileName()
{
    QFETCH(QByteArray, disposition);
    QFETCH(QString, name);
    QCOMPARE(packageFileName(disposition), name);
}

QTEST_GUILESS_MAIN(TestPackageFileName)
#include "tst_packagefilename.moc"
