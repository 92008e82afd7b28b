/*
 * Tests TaskLog, which turns raw process output into shown lines: a carriage return rewrites the
 * current line, line ends close it, empty lines are dropped and a NUL shows as U+FFFD. Each
 * displayText row is fed split at every position and character by character, so where chunks end
 * never changes the result. Other tests check progressPercent's pattern of a percentage followed
 * by a space and a bracketed digit count, that progress follows the latest finished line or
 * unfinished segment that carries one, and how QtListWidgetItem reports it. The rest check line
 * lookup across many stored lines, stored bytes against output size, and when a row shows its log.
 */
#include "progresspattern.h"
#include "qtlistwidgetitem.h"
#include "tasklog.h"

#include <QtTest>

namespace {
// Builds the form displayText returns, each line followed by a newline; an empty list gives an
// empty string.
QString shown(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return text;
}
} // namespace

// The output model of a task row: lines, carriage returns, progress.
class TestTaskLog : public QObject
{
    Q_OBJECT
private slots:
    void displayText_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        // "b" replaces "a" on the same line, while "\r\n" is taken as a line end, not as another
        // rewrite.
        QTest::newRow("a carriage return rewrites its line")
            << QStringLiteral("a\rb\r\nc\r\n") << shown({"b", "c"});
        QTest::newRow("linux line ends give the same lines") << QStringLiteral("a\rb\nc\n") << shown({"b", "c"});
        QTest::newRow("empty lines are not shown") << QStringLiteral("\n\r\n\nx\n\n") << shown({"x"});
        QTest::newRow("a line ending in a carriage return keeps its text")
            << QStringLiteral("a\r\nb\r") << shown({"a", "b"});
        // "a" survives the two returns before its line end, but the unfinished "b" followed by two
        // returns is not shown, unlike the single trailing return of the row above.
        QTest::newRow("the return before the line end belongs to it")
            << QStringLiteral("a\r\r\nb\r\r") << shown({"a"});
        QTest::newRow("unfinished last line is shown") << QStringLiteral("one\ntwo") << shown({"one", "two"});
        QTest::newRow("two returns before the line end") << QStringLiteral("old\r\r\nnew\n") << shown({"old", "new"});
        // With three returns before the line end, "abc" is rewritten to an empty line, which is
        // then dropped.
        QTest::newRow("a line rewritten to nothing") << QStringLiteral("abc\r\r\r\nx\n") << shown({"x"});
        QTest::newRow("nothing") << QString() << QString();
        // A NUL byte of git's or the tool's output.
        QTest::newRow("a NUL shows as a replacement and the later lines stay")
            << QStringLiteral("a\0b\r\nlater\r\n") << shown({QStringLiteral("a\uFFFDb"), QStringLiteral("later")});
        QTest::newRow("a line of NULs is a line")
            << QStringLiteral("\0\0\nx") << shown({QStringLiteral("\uFFFD\uFFFD"), QStringLiteral("x")});
        // The NULs in segments later rewritten vanish with them; the final NUL is an unfinished
        // line and shows as one replacement character.
        QTest::newRow("a NUL rewritten in place goes with its text")
            << QStringLiteral("\0 1%\r\0 2%\rok\n\0") << shown({QStringLiteral("ok"), QStringLiteral("\uFFFD")});
        QTest::newRow("git progress over three rewrites")
            << QStringLiteral("Receiving objects:  10% (1/10)\rReceiving objects:  50% (5/10)\r"
                              "Receiving objects: 100% (10/10), done.\r\nChecking out files\n")
            << shown({"Receiving objects: 100% (10/10), done.", "Checking out files"});
    }

    // Fed whole, in two chunks at every place, and character by character:
    // where the chunks end never changes what is shown.
    void displayText()
    {
        QFETCH(QString, output);
        QFETCH(QString, expected);
        // The cut runs through 0 and size() inclusive, so feeding an empty first chunk and an
        // empty second chunk are both covered.
        for (int cut = 0; cut <= output.size(); ++cut) {
            TaskLog log;
            log.append(output.left(cut));
            log.append(output.mid(cut));
            QCOMPARE(log.displayText(), expected);
            // isEmpty follows the raw output, not the shown text: the row of only blank lines and
            // one "x" is not empty, and neither would be output of only line ends.
            QCOMPARE(log.isEmpty(), output.isEmpty());
        }
        TaskLog single;
        for (QChar c : output)
            single.append(QString(c));
        QCOMPARE(single.displayText(), expected);
        QCOMPARE(single.hasDisplayText(), !expected.isEmpty());
        // lineCount counts shown lines only, one per newline in the expected text.
        QCOMPARE(single.lineCount(), expected.count(QLatin1Char('\n')));
    }

    void progressPattern_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("percent");
        QTest::newRow("git receiving") << "Receiving objects:  45% (9/20)" << qint64(45);
        // Only the first percentage on a line is read, 7 here, not 99.
        QTest::newRow("first match counts") << "7% (1/14) then 99% (13/14)" << qint64(7);
        QTest::newRow("percent without counts") << "45% done" << qint64(-1);
        QTest::newRow("no space before the counts") << "45%(9/20)" << qint64(-1);
        QTest::newRow("counts are digits only") << "45% (a/20)" << qint64(-1);
        // A number too long to hold is rejected with -1 rather than read as a wrapped value.
        QTest::newRow("too long a number") << "99999999999999999999% (1/2)" << qint64(-1);
        QTest::newRow("nothing") << "" << qint64(-1);
    }

    void progressPattern()
    {
        QFETCH(QString, line);
        QFETCH(qint64, percent);
        QCOMPARE(progressPercent(line), percent);
    }

    void progress_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<qint64>("percent");
        // The 10% segment was rewritten by the 45% one, so only 45 counts.
        QTest::newRow("only the last segment of a line counts")
            << QStringList{"Receiving objects:  10% (1/10)\rReceiving objects:  45% (9/20)\r\n"} << qint64(45);
        QTest::newRow("the latest line with a percentage wins")
            << QStringList{"a 30% (3/10)\n", "b 60% (6/10)\n", "Checking out files\n"} << qint64(60);
        QTest::newRow("the unfinished line counts")
            << QStringList{"a 30% (3/10)\n", "b 70% (7/10)"} << qint64(70);
        // "plain text" rewrites the 80% segment, so progress falls back to 20 from the earlier
        // finished line.
        QTest::newRow("a rewritten segment no longer counts")
            << QStringList{"x 20% (2/10)\n", "y 80% (8/10)\rplain text"} << qint64(20);
        QTest::newRow("none yet") << QStringList{"Fetching project\n"} << qint64(-1);
    }

    void progress()
    {
        QFETCH(QStringList, chunks);
        QFETCH(qint64, percent);
        TaskLog log;
        for (const QString &chunk : chunks)
            log.append(chunk);
        QCOMPARE(log.progress(), percent);

        QtListWidgetItem row(1, QStringLiteral("boards/demo"), QStringLiteral("demo"));
        for (const QString &chunk : chunks)
            row.appendLog(chunk);
        // With no percentage yet the row reports value 0 and maximum 0; otherwise the percentage
        // out of 100.
        QCOMPARE(row.progress(), percent < 0 ? 0 : percent);
        QCOMPARE(row.progressMax(), percent < 0 ? 0 : 100);
    }

    // Lines are found again exactly, wherever they sit among the stored
    // ones, multi-byte characters included.
    void manyLines()
    {
        TaskLog log;
        QStringList expected;
        // Five full groups of TaskLog::kLinesPerMark lines plus three, so lookups cross several
        // group boundaries and end in a partial group.
        for (int i = 0; i < 5 * TaskLog::kLinesPerMark + 3; ++i) {
            // The leading CJK character takes several UTF-8 bytes, and i % 101 keeps the
            // percentage within 0 to 100.
            expected << QStringLiteral("第%1行 Receiving objects: %2%").arg(i).arg(i % 101);
            // Each line first has "x" rewritten away; odd lines end in "\r\n" and even ones in
            // "\n\n", whose extra blank line must not be counted.
            log.append(QStringLiteral("x\r") + expected.last() + (i % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n\n")));
        }
        log.append(QStringLiteral("open line"));
        expected << QStringLiteral("open line");
        QCOMPARE(log.lineCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(log.line(i), expected.at(i));
        // Indexes outside 0 to lineCount()-1 return a null QString.
        QCOMPARE(log.line(-1), QString());
        QCOMPARE(log.line(expected.size()), QString());
        QCOMPARE(log.displayText(), shown(expected));
    }

    // A log holds its shown lines, not the output they came from, with
    // little room to spare: about the output's UTF-8 size when every line
    // is shown, far less where progress lines were rewritten in place.
    void memoryFollowsTheShownLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("atMost"); // times the output's UTF-8 size
        // With every line shown, storage may be at most 1.2 times the output's UTF-8 size.
        QTest::newRow("every line shown") << QStringLiteral("remote: Counting objects: 4096, done.\n") << 20000 << 1.2;
        QTest::newRow("chinese lines") << QStringLiteral("资料已同步完成！总共用时 0.001 秒\n") << 20000 << 1.2;
        // Every segment is rewritten by the next, so almost nothing is kept and the bound drops to
        // a hundredth of the output size.
        QTest::newRow("progress rewritten in place")
            << QStringLiteral("Receiving objects:  50% (1000/2000), 512.00 KiB | 1.00 MiB/s\r") << 20000 << 0.01;
    }
    void memoryFollowsTheShownLines()
    {
        QFETCH(QString, line);
        QFETCH(int, lines);
        QFETCH(double, atMost);
        TaskLog log;
        for (int i = 0; i < lines; ++i)
            log.append(line);
        // Output size is measured in UTF-8, so the Chinese row is held to its encoded size, not
        // its character count.
        const qint64 outputBytes = qint64(line.toUtf8().size()) * lines;
        QVERIFY2(log.storedBytes() <= atMost * outputBytes,
                 qPrintable(QStringLiteral("%1 bytes held for %2").arg(log.storedBytes()).arg(outputBytes)));
    }

    void logShown()
    {
        QtListWidgetItem row(1, QStringLiteral("boards/demo"), QStringLiteral("demo"));
        QVERIFY(!row.isLogShown());
        row.setLogVisible(true);
        // Asking to show the log is not enough while nothing has been appended.
        QVERIFY(!row.isLogShown()); // nothing to show
        row.setState(1);
        row.setLogVisible(false);
        QVERIFY(row.isLogShown()); // a download always shows its output
        // Leaving state 1 ends the forced display, so with visibility off the appended line end
        // does not show the log.
        row.setState(2);
        row.appendLog(QStringLiteral("\r\n"));
        QVERIFY(!row.isLogShown());
        row.setLogVisible(true);
        // Once output has been appended, visibility alone shows the log, even with no displayable
        // text.
        QVERIFY(row.isLogShown());
        QVERIFY(!row.hasDisplayText());
    }
};

// No QApplication is created; these tests do no painting.
QTEST_APPLESS_MAIN(TestTaskLog)
#include "tst_tasklog.moc"
