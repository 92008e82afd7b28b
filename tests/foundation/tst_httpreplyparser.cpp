// The reading of a reply's bytes: every framing of a body, the faults that
// end a reply, the bounds of the head, the chunk lines and the trailers, and
// that a body is handed over only into the room given, however large the
// server says it is. Each input is read whole and a byte at a time.
#include "httpreplyparser.h"

#include <QtTest>

namespace {

using Stage = HttpReplyParser::Stage;
using Failure = HttpReplyParser::Failure;

// The parser's state after read(), together with every body byte it delivered, so that each row
// can be compared field by field.
struct Outcome
{
    Stage stage = Stage::Head;
    Failure failure = Failure::None;
    int status = 0;
    QByteArray body;
};

// Feeds input in pieces of pieceBytes, draining the body after each call,
// as a connection would; then the end of the connection when ended.
Outcome read(const QByteArray &input, int pieceBytes, bool ended, HttpReplyParser *parser)
{
    Outcome outcome;
    // Stops feeding once the parser has failed, because a failed parser takes nothing more.
    for (int at = 0; at < input.size() && parser->stage() != Stage::Failed;) {
        const QByteArray piece = input.mid(at, pieceBytes);
        int taken = 0;
        while (taken < piece.size()) {
            // The room is the largest qint64, so no row is limited by room. Only
            // bodyOnlyIntoTheRoomGiven tests the room bound.
            const qsizetype n = parser->feed(piece.constData() + taken, piece.size() - taken, &outcome.body,
                                             std::numeric_limits<qint64>::max());
            taken += int(n);
            // A feed that takes nothing means the parser wants no more of this piece. Looping
            // again would spin forever.
            if (n == 0)
                break;
        }
        at += piece.size();
        // When part of a piece was refused, the reply has ended or failed. Later pieces are
        // dropped, as "EXTRA" is in the first row.
        if (taken < piece.size())
            break; // complete or failed: the rest is not the reply's
    }
    // Only endOfInput can finish a body read to the end of the connection, or turn a short body
    // into CutShort.
    if (ended)
        parser->endOfInput();
    outcome.stage = parser->stage();
    outcome.failure = parser->failure();
    outcome.status = parser->statusCode();
    return outcome;
}

// Repeats line until the result holds at least the given number of bytes. It may run past that
// count by less than one line.
QByteArray lines(const QByteArray &line, int bytes)
{
    QByteArray out;
    while (out.size() < bytes)
        out += line;
    return out;
}

} // namespace

// Lets Stage and Failure serve as test-data columns for QFETCH and QCOMPARE.
Q_DECLARE_METATYPE(HttpReplyParser::Stage)
Q_DECLARE_METATYPE(HttpReplyParser::Failure)

class TestHttpReplyParser : public QObject
{
    Q_OBJECT
private slots:
    void reply_data();
    void reply();
    void headStopsBeforeTheBody();
    void bodyOnlyIntoTheRoomGiven_data();
    void bodyOnlyIntoTheRoomGiven();
    void headers();
};

void TestHttpReplyParser::reply_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ended"); // the connection ends after the input
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // ok is 17 bytes, so the head below is 17 + 5 + fill + 2 + 2 bytes. That is exactly
    // kMaxHeadBytes.
    const int head = HttpReplyParser::kMaxHeadBytes;
    // "X-F: " and CR LF around a value that fills the head to exactly its bound.
    const QByteArray fill = QByteArray(head - ok.size() - 5 - 2 - 2, 'v');

    QTest::newRow("length: the rest is not the body")
        << ok + "Content-Length: 5\r\n\r\nhelloEXTRA" << false << Stage::Complete << Failure::None << 200
        << QByteArray("hello");
    // Only 5 of the 9 promised bytes come before the end. The 5 are still delivered, and the
    // failure is CutShort, not Malformed.
    QTest::newRow("length cut short") << ok + "Content-Length: 9\r\n\r\nhello" << true << Stage::Failed
                                      << Failure::CutShort << 200 << QByteArray("hello");
    QTest::newRow("length zero") << ok + "Content-Length: 0\r\n\r\n" << false << Stage::Complete << Failure::None
                                 << 200 << QByteArray();
    // A comma list and a repeated field count as one length when every value agrees. The next row
    // shows that disagreeing values are Malformed.
    QTest::newRow("the same length twice") << ok + "Content-Length: 2, 2\r\nContent-Length: 2\r\n\r\nab" << false
                                           << Stage::Complete << Failure::None << 200 << QByteArray("ab");
    QTest::newRow("two lengths") << ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc" << false
                                 << Stage::Failed << Failure::Malformed << 200 << QByteArray();
    // A sign is not accepted as part of a length, so "-1" is Malformed rather than "no length".
    QTest::newRow("length not a number") << ok + "Content-Length: -1\r\n\r\n" << false << Stage::Failed
                                         << Failure::Malformed << 200 << QByteArray();
    // Twenty digits are more than a qint64 can hold, whose largest value has nineteen digits, so
    // the head is rejected.
    QTest::newRow("length past any size") << ok + "Content-Length: 99999999999999999999\r\n\r\n" << false
                                          << Stage::Failed << Failure::Malformed << 200 << QByteArray();
    // With neither a length nor chunked framing, the body runs to the end of the connection. Only
    // endOfInput completes it.
    QTest::newRow("to the end of the connection") << ok + "\r\n{\"a\": 1}" << true << Stage::Complete
                                                  << Failure::None << 200 << QByteArray("{\"a\": 1}");
    // Without the end, the reply stays in Body with what has come so far.
    QTest::newRow("to the end, which has not come") << ok + "\r\nabc" << false << Stage::Body << Failure::None
                                                    << 200 << QByteArray("abc");
    QTest::newRow("HTTP/1.0 with bare line feeds") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nok")
                                                   << false << Stage::Complete << Failure::None << 200
                                                   << QByteArray("ok");
    QTest::newRow("status without a reason") << QByteArray("HTTP/1.1 404\r\nContent-Length: 1\r\n\r\nx") << false
                                             << Stage::Complete << Failure::None << 404 << QByteArray("x");
    // The 100 reply and its header line are passed over whole. Only the final reply's status of
    // 201 and its body are reported.
    QTest::newRow("interim reply first")
        << QByteArray("HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nz")
        << false << Stage::Complete << Failure::None << 201 << QByteArray("z");
    // A 204 has no body whatever follows, so "stray" is left untaken.
    QTest::newRow("no body after 204") << QByteArray("HTTP/1.1 204 No Content\r\n\r\nstray") << false
                                       << Stage::Complete << Failure::None << 204 << QByteArray();
    // A 101 is reported as Malformed, but its status code is still kept.
    QTest::newRow("a switch of protocols") << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\n") << false
                                           << Stage::Failed << Failure::Malformed << 101 << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("ICY 200 OK\r\n\r\n") << false << Stage::Failed << Failure::Malformed
                              << 0 << QByteArray();
    // The status must have three digits. Because the status line is never accepted, the status
    // stays 0.
    QTest::newRow("status of two digits") << QByteArray("HTTP/1.1 20 OK\r\n\r\n") << false << Stage::Failed
                                          << Failure::Malformed << 0 << QByteArray();
    // An end with no bytes at all is CutShort with no status.
    QTest::newRow("nothing before the end") << QByteArray() << true << Stage::Failed << Failure::CutShort << 0
                                            << QByteArray();
    QTest::newRow("a header without a name") << ok + ": x\r\n\r\n" << false << Stage::Failed << Failure::Malformed
                                             << 200 << QByteArray();
    QTest::newRow("a header name with a blank") << ok + "X A: x\r\n\r\n" << false << Stage::Failed
                                                << Failure::Malformed << 200 << QByteArray();

    // The chunk extension ";name=value" and the blank after "6" are passed over. The trailer is
    // taken, and "after" is left unread.
    QTest::newRow("chunked, with an extension and trailers")
        << chunked + "5;name=value\r\nhello\r\n6 \r\n world\r\n0\r\nX-Trailer: t\r\n\r\nafter" << false
        << Stage::Complete << Failure::None << 200 << QByteArray("hello world");
    // With both framings given, chunked is used, and Content-Length: 1 is ignored.
    QTest::newRow("chunked wins over a length")
        << ok + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n" << false
        << Stage::Complete << Failure::None << 200 << QByteArray("abc");
    // The codings end in gzip, not chunked, so neither chunked framing nor the length applies. The
    // bytes pass as they are until the end.
    QTest::newRow("codings not ending in chunked: to the end")
        << ok + "Transfer-Encoding: chunked, gzip\r\nContent-Length: 1\r\n\r\n\x1f\x8bxyz" << true << Stage::Complete
        << Failure::None << 200 << QByteArray("\x1f\x8bxyz");
    // Hex "a" promises 10 bytes. Three arrive before the end, and those three are still delivered.
    QTest::newRow("chunked cut short") << chunked + "a\r\nabc" << true << Stage::Failed << Failure::CutShort << 200
                                       << QByteArray("abc");
    QTest::newRow("chunk size not hexadecimal") << chunked + "zz\r\n" << false << Stage::Failed
                                                << Failure::Malformed << 200 << QByteArray();
    QTest::newRow("chunk size with no digits") << chunked + ";x\r\n" << false << Stage::Failed
                                               << Failure::Malformed << 200 << QByteArray();
    // 0x8000000000000000 is 2^63, one more than the largest qint64, so the size cannot be held.
    QTest::newRow("chunk size past any length") << chunked + "8000000000000000\r\n" << false << Stage::Failed
                                                << Failure::Malformed << 200 << QByteArray();
    // The 2 bytes "ab" are delivered first. Then "c" stands where CR LF must end the chunk.
    QTest::newRow("chunk longer than its size") << chunked + "2\r\nabc\r\n" << false << Stage::Failed
                                                << Failure::Malformed << 200 << QByteArray("ab");
    // Taken as it comes: the size says where the chunk ends, nothing more.
    QTest::newRow("the largest chunk size, without end")
        << chunked + "7fffffffffffffff\r\n" + QByteArray(5000, 'f') << false << Stage::Body << Failure::None << 200
        << QByteArray(5000, 'f');

    // At exactly the bound the head is accepted. With no length, the reply waits in Body for data
    // read to the end.
    QTest::newRow("head at its bound") << ok + "X-F: " + fill + "\r\n\r\n" << false << Stage::Body << Failure::None
                                       << 200 << QByteArray();
    // One byte over the bound fails with HeadTooLarge, not Malformed.
    QTest::newRow("head a byte past its bound") << ok + "X-F: " + fill + "v\r\n\r\n" << false << Stage::Failed
                                                << Failure::HeadTooLarge << 200 << QByteArray();
    // Many short, complete lines still reach the byte bound. The bound covers the head as a whole,
    // not each line.
    QTest::newRow("header lines without end") << ok + lines("X-Filler: f\r\n", 2 * head) << false << Stage::Failed
                                              << Failure::HeadTooLarge << 200 << QByteArray();
    // Each "A:\n" is 3 bytes, so this makes kMaxHeaderLines + 1 empty fields, one past the line
    // bound.
    QTest::newRow("more header lines than their bound")
        << ok + lines("A:\n", 3 * (HttpReplyParser::kMaxHeaderLines + 1)) << false << Stage::Failed
        << Failure::HeadTooLarge << 200 << QByteArray();
    // A single line that never ends is caught at the bound, without waiting for its line feed.
    QTest::newRow("one header line without end") << ok + "X-Filler: " + QByteArray(2 * head, 'f') << false
                                                 << Stage::Failed << Failure::HeadTooLarge << 200 << QByteArray();
    QTest::newRow("a status line without end") << "HTTP/1.1 200 " + QByteArray(2 * head, 'O') << false
                                               << Stage::Failed << Failure::HeadTooLarge << 0 << QByteArray();
    // Interim replies count together against the head bound. No final status is ever read, so the
    // status is 0.
    QTest::newRow("interim replies without end") << lines("HTTP/1.1 100 Continue\r\n\r\n", 2 * head) << false
                                                 << Stage::Failed << Failure::HeadTooLarge << 0 << QByteArray();
    // An overlong chunk line fails as Malformed under its own smaller bound, not as HeadTooLarge.
    QTest::newRow("a chunk line without end")
        << chunked + "1;" + QByteArray(HttpReplyParser::kMaxChunkLineBytes, 'e') << false << Stage::Failed
        << Failure::Malformed << 200 << QByteArray();
    // Trailers count against the head bound. The chunk "x" has already been delivered by then.
    QTest::newRow("trailers without end") << chunked + "1\r\nx\r\n0\r\n" + lines("X-T: t\r\n", 2 * head) << false
                                          << Stage::Failed << Failure::HeadTooLarge << 200 << QByteArray("x");
}

void TestHttpReplyParser::reply()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ended);
    QFETCH(Stage, stage);
    QFETCH(Failure, failure);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    // First the whole input goes in one piece (size + 1 so that even empty input gives a piece
    // size of 1), then one byte at a time. Each run gets a fresh parser.
    for (const int piece : {int(input.size()) + 1, 1}) {
        HttpReplyParser parser;
        const Outcome outcome = read(input, piece, ended, &parser);
        QCOMPARE(outcome.stage, stage);
        QCOMPARE(outcome.failure, failure);
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.body, body);
        // bodyBytes counts exactly the bytes handed over, including on failed rows.
        QCOMPARE(parser.bodyBytes(), qint64(body.size()));
        // There is error text exactly when there is a failure.
        QCOMPARE(parser.errorString().isEmpty(), failure == Failure::None);
    }
}

// The caller sees the whole head, and no body yet, when the first feed returns.
void TestHttpReplyParser::headStopsBeforeTheBody()
{
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n";
    const QByteArray input = head + "body";
    HttpReplyParser parser;
    QByteArray body;
    // Although 4 body bytes follow and there is room for 100, the feed ends at the head. The
    // caller can then read the headers before any body arrives.
    QCOMPARE(parser.feed(input.constData(), input.size(), &body, 100), qsizetype(head.size()));
    QVERIFY(parser.headComplete());
    QCOMPARE(parser.stage(), Stage::Body);
    QCOMPARE(parser.contentLength(), qint64(4));
    QCOMPARE(body, QByteArray());
    // The second feed takes the 4 body bytes, which is the whole Content-Length, so the reply
    // completes.
    QCOMPARE(parser.feed(input.constData() + head.size(), 4, &body, 100), qsizetype(4));
    QCOMPARE(body, QByteArray("body"));
    QCOMPARE(parser.stage(), Stage::Complete);
}

// However the body is framed and whatever size it claims, a feed takes no
// more of it than the room given, and none without room.
void TestHttpReplyParser::bodyOnlyIntoTheRoomGiven_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("chunkLine");
    QTest::newRow("a chunk of the largest size") << QByteArray("Transfer-Encoding: chunked\r\n")
                                                 << QByteArray("7fffffffffffffff\r\n");
    QTest::newRow("the largest length") << QByteArray("Content-Length: 9223372036854775807\r\n") << QByteArray();
    QTest::newRow("no length") << QByteArray() << QByteArray();
}

void TestHttpReplyParser::bodyOnlyIntoTheRoomGiven()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, chunkLine);
    constexpr qint64 kRoom = 1000;
    const QByteArray data(64 * 1024, 'f');
    HttpReplyParser parser;
    const QByteArray start = "HTTP/1.1 200 OK\r\n" + head + "\r\n" + chunkLine;
    QByteArray body;
    // The feed that ends the head stops there. A chunk line sent with it is left for the next
    // feed.
    QCOMPARE(parser.feed(start.constData(), start.size(), &body, kRoom), qsizetype(start.size() - chunkLine.size()));
    if (!chunkLine.isEmpty())
        QCOMPARE(parser.feed(chunkLine.constData(), chunkLine.size(), &body, kRoom), qsizetype(chunkLine.size()));
    qint64 delivered = 0;
    for (int round = 0; round < 100; ++round) {
        // Of 65536 bytes offered, each feed takes exactly the 1000 the room allows.
        QCOMPARE(qint64(parser.feed(data.constData(), data.size(), &body, kRoom)), kRoom);
        QCOMPARE(qint64(body.size()), kRoom);
        // Full: nothing more is taken until the caller takes some out.
        QCOMPARE(parser.feed(data.constData(), data.size(), &body, kRoom - body.size()), qsizetype(0));
        delivered += body.size();
        body.clear();
    }
    QCOMPARE(parser.bodyBytes(), delivered);
    // 100 rounds × 1000 = 100000 bytes. That is far below every claimed size, so the reply is
    // still in Body.
    QCOMPARE(delivered, 100 * kRoom);
    QCOMPARE(parser.stage(), Stage::Body);
}

// Fields in the order received, names as sent, values trimmed, a folded line
// joined to the value before it.
void TestHttpReplyParser::headers()
{
    const QByteArray input = "HTTP/1.1 200 Fine Thanks\r\nContent-Disposition:  attachment; filename=x.zip \r\n"
                             "Set-Cookie: a=1\r\nX-Folded: one\r\n  two\r\nset-cookie: b=2\r\n\r\n";
    HttpReplyParser parser;
    QByteArray body;
    // A room of 0 still lets the whole head be taken, because the head is not body.
    QCOMPARE(parser.feed(input.constData(), input.size(), &body, 0), qsizetype(input.size()));
    QCOMPARE(parser.reasonPhrase(), QByteArray("Fine Thanks"));
    // "  two" on its own line is joined as "one two". Both Set-Cookie fields keep their order and
    // case as sent.
    const HttpReplyParser::HeaderFields expected{{"Content-Disposition", "attachment; filename=x.zip"},
                                                 {"Set-Cookie", "a=1"},
                                                 {"X-Folded", "one two"},
                                                 {"set-cookie", "b=2"}};
    QCOMPARE(parser.headerFields(), expected);
    // -1 means no Content-Length was given.
    QCOMPARE(parser.contentLength(), qint64(-1));
}

QTEST_APPLESS_MAIN(TestHttpReplyParser)
#include "tst_httpreplyparser.moc"
