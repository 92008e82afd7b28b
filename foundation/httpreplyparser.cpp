/*
 * Parses one HTTP/1.x reply incrementally as a state machine with a coarse stage (Head, Body,
 * Complete, Failed) and a finer step that says what the next bytes are. feed() loops over each
 * call's input. Line steps go through takeLine, which bounds and gathers a line, and then
 * lineTaken, which hands status, header, chunk-size and trailer lines to their readers. Body steps
 * go through takeBody, which copies no more than the framing owes and the caller has room for.
 * headEnded skips interim 1xx replies or lets readFraming choose chunked, length or connection-end
 * framing; fail and complete park the step at Done, and endOfInput settles a reply cut short by
 * the connection's end.
 */
#include "httpreplyparser.h"

#include <limits>

namespace {

constexpr int kNoContent = 204;
constexpr int kNotModified = 304;
constexpr int kSwitchingProtocols = 101;
constexpr char kVersionPrefix[] = "HTTP/1.";
constexpr int kVersionLength = 8; // "HTTP/1.1"

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// -1 marks a byte that is no hex digit, which ends the digits of a chunk size.
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A header name is a token: no blank, no control character, nothing but
// printable ASCII.
bool isHeaderName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Up to 0x20 covers control bytes and space; 0x7f and up covers DEL and every non-ASCII
        // byte.
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    return true;
}

// The values of every field named name (case ignored), as one list split at
// commas, each trimmed; empty elements dropped.
QList<QByteArray> listValues(const HttpReplyParser::HeaderFields &fields, const QByteArray &name)
{
    QList<QByteArray> values;
    for (const auto &field : fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Fields "Transfer-Encoding: gzip" and "Transfer-Encoding: chunked" give [gzip, chunked],
        // the same as one field "gzip, chunked".
        for (const QByteArray &element : field.second.split(',')) {
            const QByteArray value = element.trimmed();
            if (!value.isEmpty())
                values << value;
        }
    }
    return values;
}

// A decimal length that fits; -1 for anything else.
qint64 decimalLength(const QByteArray &text)
{
    qint64 value = 0;
    for (const char c : text) {
        // The check comes before the multiply, so value * 10 + digit never passes the qint64
        // maximum; a longer number gives -1, as does any sign or inner blank.
        if (!isDigit(c) || value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return -1;
        value = value * 10 + (c - '0');
    }
    return text.isEmpty() ? -1 : value;
}

} // namespace

qsizetype HttpReplyParser::feed(const char *data, qsizetype size, QByteArray *body, qint64 maxBody)
{
    qsizetype taken = 0;
    // A negative maxBody counts as no room, so no body byte is taken.
    qint64 room = qMax<qint64>(maxBody, 0);
    while (taken < size && m_stage != Stage::Complete && m_stage != Stage::Failed) {
        const char *at = data + taken;
        const qsizetype left = size - taken;
        switch (m_step) {
        case Step::StatusLine:
        case Step::HeaderLine:
        case Step::TrailerLine:
        case Step::ChunkSizeLine:
        case Step::ChunkDataEnd: {
            const bool chunkLine = m_step == Step::ChunkSizeLine || m_step == Step::ChunkDataEnd;
            // A chunk's data ends in a bare line end.
            const int limit = m_step == Step::ChunkDataEnd ? 2
                              : chunkLine                  ? kMaxChunkLineBytes
                                                           : kMaxHeadBytes - m_headBytes;
            bool ended = false;
            // A head line may take only what the head has left: with 60000 head bytes used, that
            // is 65536 - 60000 = 5536 bytes, line end included.
            const qsizetype n = takeLine(at, left, limit, &ended);
            taken += n;
            if (m_lineBytes > limit) {
                if (m_step == Step::ChunkDataEnd)
                    fail(Failure::Malformed, "a chunk longer than its size");
                else if (chunkLine)
                    fail(Failure::Malformed, "a chunk line longer than its bound");
                else
                    fail(Failure::HeadTooLarge, m_step == Step::TrailerLine ? "trailers past their bound"
                                                                            : "a head past its bound");
                return taken;
            }
            // An unfinished line stays in m_line with its byte count, and the next feed continues
            // it.
            if (!ended)
                return taken;
            // The stage is noted before lineTaken, as headEnded may move to Body, or straight to
            // Complete for a 204, a 304 or a zero length.
            const bool inHead = m_stage == Stage::Head;
            lineTaken();
            if (inHead && m_stage != Stage::Head)
                return taken; // the caller looks at the head before any of the body
            break;
        }
        case Step::LengthBody:
        case Step::ChunkData: {
            // m_remaining caps the copy at what the length or the chunk still owes, and room caps
            // it at the caller's space; the bytes after a chunk are left for the ChunkDataEnd
            // step.
            const qsizetype n = takeBody(at, left, m_remaining, body, &room);
            taken += n;
            m_remaining -= n;
            if (m_remaining == 0) {
                if (m_step == Step::LengthBody)
                    complete();
                else
                    m_step = Step::ChunkDataEnd;
            }
            // Nothing taken means the caller's room is used up; the rest of data waits for a call
            // with more room.
            if (n == 0)
                return taken;
            break;
        }
        case Step::CloseBody: {
            // A body that runs to the connection's end takes all that fits; only endOfInput
            // completes it.
            const qsizetype n = takeBody(at, left, left, body, &room);
            taken += n;
            if (n == 0)
                return taken;
            break;
        }
        case Step::Done:
            return taken;
        }
    }
    return taken;
}

// Takes data up to and including the first LF into m_line (never more than
// limit bytes of the line in all); *ended when the LF was taken. A line of
// more than limit bytes leaves m_lineBytes past limit and takes no more.
qsizetype HttpReplyParser::takeLine(const char *data, qsizetype size, int limit, bool *ended)
{
    const qsizetype room = qMax<qsizetype>(limit - m_lineBytes, 0);
    // Searching room + 1 bytes is enough to tell that a line passed its bound: with limit 2, CR LF
    // ends within 2 bytes, while "ab" CR LF takes 3 bytes and passes it.
    const char *lf = static_cast<const char *>(memchr(data, '\n', size_t(qMin(size, room + 1))));
    const qsizetype n = lf ? qsizetype(lf - data) + 1 : qMin(size, room + 1);
    m_lineBytes += int(n);
    // Past the bound nothing is appended, and *ended keeps the value the caller set.
    if (m_lineBytes > limit)
        return n;
    // The LF stays out of m_line; a CR before it stays in until lineTaken removes it.
    m_line.append(data, int(lf ? n - 1 : n));
    *ended = lf != nullptr;
    return n;
}

// A whole line is in m_line (its LF removed); acts on it by the step.
void HttpReplyParser::lineTaken()
{
    // m_line is reset after the move so the next line starts from an empty array.
    QByteArray line = std::move(m_line);
    m_line = QByteArray();
    // Only one CR is removed, so lines may end in CR LF or in a bare LF.
    if (line.endsWith('\r'))
        line.chop(1);
    const int bytes = m_lineBytes;
    m_lineBytes = 0;

    switch (m_step) {
    case Step::StatusLine:
    case Step::HeaderLine:
    case Step::TrailerLine:
        // The counts include line ends. They are reset only for trailers, so they also cover every
        // interim 1xx reply read before the final head.
        m_headBytes += bytes;
        if (++m_headLines > kMaxHeaderLines) {
            fail(Failure::HeadTooLarge, m_step == Step::TrailerLine ? "more trailer lines than their bound"
                                                                    : "more header lines than their bound");
            return;
        }
        if (m_step == Step::StatusLine) {
            if (readStatusLine(line))
                m_step = Step::HeaderLine;
        } else if (m_step == Step::HeaderLine) {
            readHeaderLine(line);
        } else if (line.isEmpty()) {
            complete();
        }
        return;
    case Step::ChunkSizeLine:
        readChunkSizeLine(line);
        return;
    case Step::ChunkDataEnd:
        if (!line.isEmpty()) {
            fail(Failure::Malformed, "a chunk longer than its size");
            return;
        }
        m_step = Step::ChunkSizeLine;
        return;
    default:
        return;
    }
}

// "HTTP/1.x SSS reason", the reason possibly empty.
bool HttpReplyParser::readStatusLine(const QByteArray &line)
{
    // In "HTTP/1.1 200 OK", index 7 is the minor digit, 8 a space, 9 to 11 the code, and 12 the
    // end or a space before the reason, so the line needs at least 12 bytes.
    const bool versionOk = line.startsWith(kVersionPrefix) && line.size() >= kVersionLength + 4
                           && isDigit(line.at(kVersionLength - 1)) && line.at(kVersionLength) == ' ';
    const QByteArray code = line.mid(kVersionLength + 1, 3);
    const bool codeOk = code.size() == 3 && isDigit(code.at(0)) && isDigit(code.at(1)) && isDigit(code.at(2))
                        && code.at(0) != '0'
                        && (line.size() == kVersionLength + 4 || line.at(kVersionLength + 4) == ' ');
    if (!versionOk || !codeOk) {
        fail(Failure::Malformed, "a status line that is not HTTP/1.x");
        return false;
    }
    m_statusCode = code.toInt();
    m_reasonPhrase = line.mid(kVersionLength + 5).trimmed();
    return true;
}

void HttpReplyParser::readHeaderLine(const QByteArray &line)
{
    if (line.isEmpty()) {
        headEnded();
        return;
    }
    // A folded line continues the value before it, with one blank between.
    if (isBlank(line.at(0))) {
        if (m_fields.isEmpty()) {
            fail(Failure::Malformed, "a folded line without a header");
            return;
        }
        QByteArray &value = m_fields.last().second;
        // "X: a" followed by " b" gives "a b"; a continuation of an empty value takes no leading
        // blank.
        const QByteArray more = line.trimmed();
        if (!more.isEmpty())
            value += (value.isEmpty() ? QByteArray() : QByteArray(" ")) + more;
        return;
    }
    const int colon = line.indexOf(':');
    const QByteArray name = line.left(colon);
    // colon is -1 without a colon and 0 for an empty name; both fail.
    if (colon <= 0 || !isHeaderName(name)) {
        fail(Failure::Malformed, "a header line without a name");
        return;
    }
    m_fields.append({name, line.mid(colon + 1).trimmed()});
}

void HttpReplyParser::headEnded()
{
    if (m_statusCode < 200) {
        // A 101 would hand the connection to another protocol, which nothing
        // asked for; any other 1xx comes before the reply itself, and its
        // lines count towards the head's bounds.
        if (m_statusCode == kSwitchingProtocols) {
            fail(Failure::Malformed, "a switch of protocols nobody asked for");
            return;
        }
        // Clearing these leaves only the final reply's fields, status and reason for the caller.
        m_fields.clear();
        m_statusCode = 0;
        m_reasonPhrase.clear();
        m_step = Step::StatusLine;
        return;
    }
    m_headComplete = true;
    m_stage = Stage::Body;
    readFraming();
}

void HttpReplyParser::readFraming()
{
    // A 204 or a 304 completes at once, whatever framing its headers declare.
    if (m_statusCode == kNoContent || m_statusCode == kNotModified) {
        complete();
        return;
    }
    const QList<QByteArray> codings = listValues(m_fields, "Transfer-Encoding");
    if (!codings.isEmpty()) {
        // A reply whose codings do not end in chunked lasts until the end of
        // the connection; a Content-Length beside them counts for nothing.
        if (codings.last().compare("chunked", Qt::CaseInsensitive) == 0) {
            m_step = Step::ChunkSizeLine;
        } else {
            m_step = Step::CloseBody;
        }
        return;
    }
    const QList<QByteArray> lengths = listValues(m_fields, "Content-Length");
    if (lengths.isEmpty()) {
        m_step = Step::CloseBody;
        return;
    }
    const qint64 length = decimalLength(lengths.first());
    // Repeated lengths must agree: "10, 10" gives 10, while "10, 12" or "abc" fails; the first
    // pass also catches a bad first value.
    for (const QByteArray &other : lengths) {
        if (length < 0 || decimalLength(other) != length) {
            fail(Failure::Malformed, "a Content-Length that is not one number");
            return;
        }
    }
    m_contentLength = length;
    m_remaining = length;
    if (length == 0)
        complete();
    else
        m_step = Step::LengthBody;
    return;
}

// "HEX[ ;extension...]". The size says where the chunk ends, nothing more.
void HttpReplyParser::readChunkSizeLine(const QByteArray &line)
{
    qint64 size = 0;
    int i = 0;
    // "1a;name=x" gives 26 and stops at ';'; extensions are never read.
    for (; i < line.size() && hexValue(line.at(i)) >= 0; ++i) {
        const int digit = hexValue(line.at(i));
        // The check comes before the multiply, so no number of hex digits can overflow size.
        if (size > (std::numeric_limits<qint64>::max() - digit) / 16) {
            fail(Failure::Malformed, "a chunk size past any length");
            return;
        }
        size = size * 16 + digit;
    }
    const int digits = i;
    while (i < line.size() && isBlank(line.at(i)))
        ++i;
    // After the digits only blanks may follow, then either the end or ';', so "1a x" fails.
    if (digits == 0 || (i < line.size() && line.at(i) != ';')) {
        fail(Failure::Malformed, "a chunk size that is not a hexadecimal number");
        return;
    }
    if (size == 0) {
        // The trailers have bounds of their own.
        m_headBytes = 0;
        m_headLines = 0;
        m_step = Step::TrailerLine;
    } else {
        m_remaining = size;
        m_step = Step::ChunkData;
    }
}

qsizetype HttpReplyParser::takeBody(const char *data, qsizetype size, qint64 available, QByteArray *body,
                                    qint64 *room)
{
    // n is the least of the input left, what the framing owes and the caller's room; for a
    // connection-end body the owed amount is the input itself.
    const qsizetype n = qsizetype(qMin<qint64>(qMin<qint64>(size, available), *room));
    if (n <= 0)
        return 0;
    body->append(data, int(n));
    *room -= n;
    m_bodyBytes += n;
    return n;
}

void HttpReplyParser::endOfInput()
{
    if (m_stage == Stage::Complete || m_stage == Stage::Failed)
        return;
    // Only a body delimited by the connection's end can finish here; a head, or a partly read
    // length or chunked body, fails as CutShort.
    if (m_step == Step::CloseBody)
        complete();
    else
        fail(Failure::CutShort, m_stage == Stage::Head ? "the connection ended within the head"
                                                       : "the connection ended within the body");
}

QString HttpReplyParser::errorString() const
{
    return m_errorString;
}

void HttpReplyParser::fail(Failure failure, const char *what)
{
    m_stage = Stage::Failed;
    m_step = Step::Done;
    m_failure = failure;
    m_errorString = QString::fromLatin1(what);
    // A partial line is dropped along with the failure.
    m_line.clear();
}

void HttpReplyParser::complete()
{
    m_stage = Stage::Complete;
    m_step = Step::Done;
}
