/*
 * Checks that TerminalBuffer turns raw process output into the text a terminal would leave on
 * screen, and that TaskLog.displayText agrees with it. The output mixes CR rewrites with CR LF and
 * LF line ends. Each row gives a starting text, the chunks appended after it and the expected
 * text. render checks each row three ways: the chunks appended one by one after reset, the whole
 * text passed to reset, and the whole text appended to a TaskLog.
 */
#include "tasklog.h"
#include "terminalbuffer.h"

#include <QtTest>

class TestTerminalBuffer : public QObject
{
    Q_OBJECT
private slots:
    void render_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QString>("shown");

        const QString connecting = QStringLiteral("正在连接资源服务器，请稍后...\n");

        QTest::newRow("a rewritten line shows its last state")
            << QString() << QStringList{"a\rb\r\n"} << "b\n";
        // Traced through these rows, a CR just before CR LF belongs to the line end. abc is
        // followed by CR, then by an empty segment closed by CR CR LF, so the last state is empty.
        // In X CR CR LF the last state is X.
        QTest::newRow("a line rewritten to nothing shows nothing")
            << QString() << QStringList{"abc\r\r\r\n"} << "";
        QTest::newRow("a line ending in CR before its CR LF keeps its text")
            << QString() << QStringList{"X\r\r\n"} << "X\n";
        QTest::newRow("the same spread over chunks")
            << QString() << QStringList{"X\r", "\r", "\n"} << "X\n";
        // A line whose last state is empty is dropped rather than shown as a blank line.
        QTest::newRow("empty CRLF lines vanish")
            << QString() << QStringList{"x\r\n\r\ny\r\n"} << "x\ny\n";
        QTest::newRow("LF-only output is lines")
            << QString() << QStringList{"one\ntwo\n"} << "one\ntwo\n";
        QTest::newRow("LF-only progress rewritten in place")
            << QString() << QStringList{"Receiving 10%\rReceiving 50%\rReceiving 100%, done.\nResolving\n"}
            << "Receiving 100%, done.\nResolving\n";
        QTest::newRow("empty LF lines vanish")
            << QString() << QStringList{"\n\n\r\n\r\r\n"} << "";
        QTest::newRow("CRLF and LF mixed")
            << QString() << QStringList{"a\r\nb\nc\r\n"} << "a\nb\nc\n";
        // A line with no end yet is still shown, and it gets an LF like the rest.
        QTest::newRow("the open line shows its latest state")
            << QString() << QStringList{"done\n50%\r60%"} << "done\n60%\n";
        QTest::newRow("an open line ending in CR shows the text before it")
            << QString() << QStringList{"x\r"} << "x\n";
        // A CR at the end of one chunk must wait for the next chunk: here the LF that follows
        // turns it into a line end, not a rewrite.
        QTest::newRow("a CR LF pair split between chunks ends one line")
            << QString() << QStringList{"a\r", "\nb"} << "a\nb\n";
        QTest::newRow("chunks split inside lines are joined")
            << QString() << QStringList{"he", "llo\r\nwor", "ld\r\n"} << "hello\nworld\n";
        QTest::newRow("a rewrite spread over chunks")
            << QString() << QStringList{"1%", "\r2", "%\r", "3%\r\n"} << "3%\n";
        QTest::newRow("the starting text stays its own line")
            << connecting << QStringList{"10%\r20%\r\n"} << connecting + "20%\n";
        // wait and ing join into one line before the CR rewrites it to go.
        QTest::newRow("the start without a line end is continued")
            << QStringLiteral("wait") << QStringList{"ing\rgo\n"} << "go\n";
        // The NUL shows as U+FFFD and does not cut off the text that follows it.
        QTest::newRow("a NUL byte shows and the lines after it stay")
            << connecting << QStringList{QStringLiteral("a\0"), QStringLiteral("b\r\nlater\r\n")}
            << connecting + QStringLiteral("a\uFFFDb\nlater\n");
        QTest::newRow("nothing at all")
            << QString() << QStringList{""} << "";
    }

    void render()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, chunks);
        QFETCH(QString, shown);

        TerminalBuffer buffer;
        // These leftovers, including an open line ending in CR, must all be discarded by reset.
        buffer.append(QStringLiteral("left over\nfrom before\r"));
        buffer.reset(start);
        for (const QString &chunk : chunks)
            buffer.append(chunk);
        QCOMPARE(buffer.rendered(), shown);

        // Chunking never changes what is shown: the same text in one piece.
        TerminalBuffer whole;
        whole.reset(start + chunks.join(QString()));
        QCOMPARE(whole.rendered(), shown);

        // A task row shows the same output the same way.
        TaskLog log;
        log.append(start + chunks.join(QString()));
        QCOMPARE(log.displayText(), shown);
    }
};

QTEST_APPLESS_MAIN(TestTerminalBuffer)
#include "tst_terminalbuffer.moc"
