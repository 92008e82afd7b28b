// The bytes of a connection read as an HTTP/1.1 reply, as BoundedHttpReply
// reads them: the first byte sets the room the body may take at a time, the
// rest arrives in the chunks FuzzInput cuts, and the body is taken out
// between feeds. The parser's bounds are its promises.
#include "fuzzinput.h"
#include "httpreplyparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 room = 1 + qint64(data[0]) * 97;
    const QList<QByteArray> pieces = FuzzInput::chunks(FuzzInput::bytes(data + 1, size - 1));
    HttpReplyParser parser;
    qint64 delivered = 0;
    qint64 takenInHead = 0;
    for (const QByteArray &piece : pieces) {
        qsizetype at = 0;
        while (at < piece.size()) {
            const bool inHead = parser.stage() == HttpReplyParser::Stage::Head;
            QByteArray body;
            const qsizetype taken = parser.feed(piece.constData() + at, piece.size() - at, &body, room);
            FuzzInput::check(taken >= 0 && taken <= piece.size() - at, "takes no more than it is given");
            FuzzInput::check(body.size() <= room, "hands over no more of the body than the room");
            FuzzInput::check(inHead || parser.stage() != HttpReplyParser::Stage::Head, "never goes back to the head");
            if (inHead)
                takenInHead += taken;
            at += taken;
            delivered += body.size();
            if (taken == 0)
                break;
        }
        FuzzInput::check(takenInHead <= HttpReplyParser::kMaxHeadBytes + 1, "a head takes no more than its bound");
        FuzzInput::check(parser.headerFields().size() <= HttpReplyParser::kMaxHeaderLines,
                         "no more header fields than lines");
        FuzzInput::check(parser.bodyBytes() == delivered, "counts the body it handed over");
    }
    parser.endOfInput();
    const HttpReplyParser::Stage stage = parser.stage();
    FuzzInput::check(stage == HttpReplyParser::Stage::Complete || stage == HttpReplyParser::Stage::Failed,
                     "the end of the connection ends the reply");
    FuzzInput::check((stage == HttpReplyParser::Stage::Failed) != (parser.failure() == HttpReplyParser::Failure::None),
                     "a failure is named exactly when the reply failed");
    FuzzInput::check(!parser.headComplete() || (parser.statusCode() >= 200 && parser.statusCode() <= 999),
                     "a complete head has a final status");
    FuzzInput::check(stage != HttpReplyParser::Stage::Complete || parser.contentLength() < 0
                         || parser.bodyBytes() == parser.contentLength(),
                     "a complete body framed by a length has that length");
    return 0;
}
