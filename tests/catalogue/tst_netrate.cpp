/*
 * Checks the parts of a transfer rate. ProcNetDevSource reads a kernel-style interface table from
 * a file, or parses its text, into NetCounters keyed by interface name. NetRate::receivedBetween
 * sums what each interface gained between two such readings, leaving loopback out unless asked.
 * NetRate::rateText turns bytes per second into text with two decimals and units that step by
 * 1024. The table file sits with the test data and is found through QFINDTESTDATA.
 */
#include "netrate.h"
#include "procnetdevsource.h"

#include <QtTest>

class TestNetRate : public QObject
{
    Q_OBJECT
private slots:
    void readsTheKernelTable()
    {
        ProcNetDevSource source(QFINDTESTDATA("data/proc-net-dev.txt"));
        NetCounters counters;
        QVERIFY(source.read(&counters));
        const NetCounters expected{
            {QStringLiteral("lo"), 8120460},
            {QStringLiteral("eth0"), Q_UINT64_C(18446744073709551000)}, // 64-bit counter near its end
            {QStringLiteral("wlp3s0"), Q_UINT64_C(5368709120)},         // old layout: no space after the colon
            {QStringLiteral("docker0"), 0},
            {QStringLiteral("tun0"), Q_UINT64_C(4294967296)},           // past 32 bits
        };
        QCOMPARE(counters, expected);
    }

    void missingTableCannotBeRead()
    {
        ProcNetDevSource source(QStringLiteral("/nonexistent/net/dev"));
        // The map is filled beforehand, but only the returned false is checked, not what is left
        // in the map.
        NetCounters counters{{QStringLiteral("eth0"), 1}};
        QVERIFY(!source.read(&counters));
    }

    void parseSkipsWhatIsNoInterface_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<NetCounters>("counters");

        QTest::newRow("empty") << QByteArray() << NetCounters();
        QTest::newRow("headers only")
            << QByteArray("Inter-|   Receive |  Transmit\n face |bytes    packets|bytes\n") << NetCounters();
        QTest::newRow("crlf and no final newline")
            << QByteArray("eth0: 10 1 0\r\nwlan0: 20 2 0") << NetCounters{{"eth0", 10}, {"wlan0", 20}};
        // A line with nothing before its colon is skipped, while "eth0: 5 1" needs only its first
        // number.
        QTest::newRow("no name") << QByteArray(": 10 1 0\neth0: 5 1\n") << NetCounters{{"eth0", 5}};
        // Neither "x" nor the negative "-4" counts as a counter, so both lines are dropped.
        QTest::newRow("counter not a number") << QByteArray("eth0: x 1 0\neth1: -4 1\n") << NetCounters();
        QTest::newRow("no counter") << QByteArray("eth0:\n") << NetCounters();
        // The length 24 is given because the text holds NUL bytes, and a plain C string would end
        // at the first one. Names keep those bytes, so "a\0b" and "a" come out as two interfaces.
        QTest::newRow("a NUL keeps a name whole")
            << QByteArray("a\0b: 7 1\n\0c: 6 1\na: 5 1\n", 24)
            << NetCounters{{QString::fromUtf8("a\0b", 3), 7}, {QString::fromUtf8("\0c", 2), 6}, {"a", 5}};
    }
    void parseSkipsWhatIsNoInterface()
    {
        QFETCH(QByteArray, text);
        QFETCH(NetCounters, counters);
        QCOMPARE(ProcNetDevSource::parse(text), counters);
    }

    void receivedBetween_data()
    {
        QTest::addColumn<NetCounters>("before");
        QTest::addColumn<NetCounters>("after");
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<bool>("countLoopback");

        // 82920 - 1000 = 81920 bytes, the same number the "80.00 KB/s" row below is built from.
        QTest::newRow("one interface") << NetCounters{{"eth0", 1000}} << NetCounters{{"eth0", 82920}} << quint64(81920) << false;
        QTest::newRow("sum of interfaces")
            << NetCounters{{"eth0", 100}, {"wlan0", 5}} << NetCounters{{"eth0", 400}, {"wlan0", 10}} << quint64(305) << false;
        QTest::newRow("loopback left out")
            << NetCounters{{"lo", 0}, {"eth0", 0}} << NetCounters{{"lo", 999999}, {"eth0", 7}} << quint64(7) << false;
        QTest::newRow("interface that came up counts nothing yet")
            << NetCounters{{"eth0", 10}} << NetCounters{{"eth0", 20}, {"tun0", 5000000}} << quint64(10) << false;
        QTest::newRow("interface that went away counts nothing")
            << NetCounters{{"eth0", 10}, {"tun0", 5000000}} << NetCounters{{"eth0", 20}} << quint64(10) << false;
        // A counter that fell, from 5000000 to 300, is read as a new interface holding 300 bytes.
        // The sum is then 10 from eth0 plus 300.
        QTest::newRow("interface made anew counts what it holds")
            << NetCounters{{"eth0", 10}, {"tun0", 5000000}} << NetCounters{{"eth0", 20}, {"tun0", 300}} << quint64(310) << false;
        QTest::newRow("64-bit counters")
            << NetCounters{{"eth0", Q_UINT64_C(0x100000000)}} << NetCounters{{"eth0", Q_UINT64_C(0x100001000)}}
            << quint64(4096) << false;
        QTest::newRow("no traffic") << NetCounters{{"eth0", 5}} << NetCounters{{"eth0", 5}} << quint64(0) << false;
        // With loopback counted, the sum is 999999 + 7 = 1000006.
        QTest::newRow("loopback counted when asked")
            << NetCounters{{"lo", 0}, {"eth0", 0}} << NetCounters{{"lo", 999999}, {"eth0", 7}} << quint64(1000006) << true;
    }
    void receivedBetween()
    {
        QFETCH(NetCounters, before);
        QFETCH(NetCounters, after);
        QFETCH(quint64, bytes);
        QFETCH(bool, countLoopback);
        QCOMPARE(NetRate::receivedBetween(before, after,
                                          countLoopback ? NetRate::Loopback::Count : NetRate::Loopback::Skip),
                 bytes);
    }

    void rateText_data()
    {
        QTest::addColumn<quint64>("bytesPerSecond");
        QTest::addColumn<QString>("text");

        QTest::newRow("no traffic") << quint64(0) << "0.00 B/s";
        // 1536 / 1024 = 1.5, shown with two decimals.
        QTest::newRow("a kilobyte and a half") << quint64(1536) << "1.50 KB/s";
        QTest::newRow("81920 bytes in a second") << quint64(81920) << "80.00 KB/s";
        // 5 * 1048576 divided by 1024 twice gives 5, so the unit steps up to MB.
        QTest::newRow("megabytes") << quint64(5 * 1048576) << "5.00 MB/s";
        QTest::newRow("beyond the signed range") << ~quint64(0) << "8589934592.00 GB/s";
    }
    void rateText()
    {
        QFETCH(quint64, bytesPerSecond);
        QFETCH(QString, text);
        QCOMPARE(NetRate::rateText(bytesPerSecond), text);
    }
};

QTEST_APPLESS_MAIN(TestNetRate)
#include "tst_netrate.moc"
