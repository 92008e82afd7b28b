/*
 * Checks formatByteSize row by row against the exact text it must return. The rows hold that zero
 * and every negative count, down to the smallest qint64, read "0.00 B". They also hold that units
 * step by 1024 from B up to GB with two decimals, and that no unit past GB is used.
 */
#include "formatbytesize.h"

#include <QtTest>

class TestFormatByteSize : public QObject
{
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("zero") << qint64(0) << "0.00 B";
        QTest::newRow("negative counts as nothing") << qint64(-5) << "0.00 B";
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "0.00 B";
        QTest::newRow("one byte") << qint64(1) << "1.00 B";
        QTest::newRow("just below a kilobyte") << qint64(1023) << "1023.00 B";
        QTest::newRow("one kilobyte") << qint64(1024) << "1.00 KB";
        QTest::newRow("one and a half kilobytes") << qint64(1536) << "1.50 KB";
        QTest::newRow("rounds to two decimals") << qint64(1024 + 5) << "1.00 KB";
        // 1048575 / 1024 is 1023.999…, which two decimals show as 1024.00 while the unit stays KB.
        QTest::newRow("just below a megabyte shows 1024.00 KB") << qint64(1048575) << "1024.00 KB";
        QTest::newRow("one megabyte") << qint64(1048576) << "1.00 MB";
        QTest::newRow("a typical rate") << qint64(3 * 1048576 + 262144) << "3.25 MB";
        QTest::newRow("one gigabyte") << qint64(1073741824) << "1.00 GB";
        // 5 × 1024⁴ bytes is 5 × 1024 = 5120 GB, since GB is the largest unit.
        QTest::newRow("no unit beyond GB") << qint64(5) * 1099511627776LL << "5120.00 GB";
    }
    void format()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatByteSize(bytes), text);
    }
};

QTEST_APPLESS_MAIN(TestFormatByteSize)
#include "tst_formatbytesize.moc"
