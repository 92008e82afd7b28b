/*
 * Checks, through a data table, how dotted version text becomes a 32-bit number: the rows expect
 * part i of n to be shifted left by 8×(n−1−i) bits, modulo 32, and added in. Two parts or fewer
 * give 0.
 */
#include "updateversion.h"

#include <QtTest>

class TestUpdateVersion : public QObject
{
    Q_OBJECT

private slots:
    void versionNumber_data();
    void versionNumber();
    void ownVersion();
};

void TestUpdateVersion::versionNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("number");

    QTest::newRow("four parts, one byte each") << "1.0.2.6" << quint32(0x01000206);
    QTest::newRow("next build") << "1.0.2.7" << quint32(0x01000207);
    QTest::newRow("three parts start one byte lower") << "1.0.3" << quint32(65539);
    QTest::newRow("two parts") << "1.0" << quint32(0);
    QTest::newRow("one part") << "7" << quint32(0);
    QTest::newRow("empty") << "" << quint32(0);
    QTest::newRow("empty parts count and are 0") << "1..2" << quint32(0x00010002);
    QTest::newRow("three dots, four empty parts") << "..." << quint32(0);
    QTest::newRow("non-number parts are 0") << "1.0.beta.6" << quint32(0x01000006);
    QTest::newRow("no numbers at all") << "a.b.c" << quint32(0);
    // Five parts: the first is shifted by 32, which is taken as 0, and lands
    // on the last byte.
    QTest::newRow("five parts wrap around") << "1.2.3.4.8" << quint32(0x02030409);
    // The shift of 64 and the shift of 32 both become 0, so 1 + 16 + 32 = 49.
    QTest::newRow("nine parts wrap twice") << "1.0.0.0.16.0.0.0.32" << quint32(0x00000031);
    // 0x01000200 plus 300 (0x12c) gives 0x0100032c.
    QTest::newRow("a part over a byte overlaps the next") << "1.0.2.300" << quint32(0x0100032c);
    QTest::newRow("bits shifted out of 32 are lost") << "256.0.0.0" << quint32(0);
    // -1 shifted by 16 keeps its upper sixteen set bits.
    QTest::newRow("negative part in two's complement") << "-1.0.0" << quint32(0xffff0000);
    // 1 shifted by 16 gives 0x00010000.
    QTest::newRow("part too big for an int is 0") << "1.0.99999999999" << quint32(0x00010000);
}

void TestUpdateVersion::versionNumber()
{
    QFETCH(QString, text);
    QFETCH(quint32, number);
    // The qualifier is needed because the slot of the same name would otherwise hide the free
    // function.
    QCOMPARE(::versionNumber(text), number);
}

void TestUpdateVersion::ownVersion()
{
    // 1.0.2.6
    QCOMPARE(ownVersionNumber(), quint32(16777734));
}

QTEST_GUILESS_MAIN(TestUpdateVersion)
#include "tst_updateversion.moc"
