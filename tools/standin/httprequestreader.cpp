/*
 * Cuts requests out of one connection's byte buffer: next finds the blank line ending the head,
 * checks its size, parses the request line and headers, reads Content-Length and waits until the
 * whole body is buffered. A refusal stores its status and drops the buffer; after that append
 * ignores new bytes and next only reports Refused.
 */
#include "httprequestreader.h"

namespace {

// A token of the request line or a header name: visible ASCII, no separators
// that would let a value spill into the log or a route.
bool isCleanToken(const QByteArray &token)
{
    if (token.isEmpty())
        return false;
    for (const char c : token) {
        const auto u = static_cast<unsigned char>(c);
        // Rejects space, control bytes, DEL and any byte above 0x7f.
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    return true;
}

bool hasControlCharacter(const QByteArray &value)
{
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is allowed inside a header value; other control bytes and DEL are not.
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return true;
    }
    return false;
}

} // namespace

void HttpRequestReader::append(const QByteArray &bytes)
{
    if (m_refusalStatus == 0)
        m_buffer += bytes;
}

HttpRequestReader::Result HttpRequestReader::refuse(int status)
{
    m_refusalStatus = status;
    m_buffer.clear();
    return Result::Refused;
}

bool HttpRequestReader::parseHead(const QByteArray &head, HttpRequest &request)
{
    const QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> parts;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        parts.append(line);
    }
    // A doubled space gives an empty part: "GET  / HTTP/1.1" splits into four parts and is
    // refused.
    const QList<QByteArray> requestLine = parts.value(0).split(' ');
    if (requestLine.size() != 3)
        return false;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    request.version = requestLine.at(2);
    if (!isCleanToken(request.method) || !isCleanToken(request.target)
        || !request.target.startsWith('/')
        || (request.version != "HTTP/1.1" && request.version != "HTTP/1.0"))
        return false;
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray &line = parts.at(i);
        const int colon = line.indexOf(':');
        // A line with no colon, or one starting with a colon, has no header name.
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!isCleanToken(name) || hasControlCharacter(value))
            return false;
        request.headers.append({name, value});
    }
    return true;
}

HttpRequestReader::Result HttpRequestReader::next(HttpRequest &request)
{
    if (m_refusalStatus != 0)
        return Result::Refused;
    // Reset so an Incomplete result never carries fields of an earlier request.
    request = HttpRequest();
    const int headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // With no end of head yet, a buffer already past kMaxHeadBytes can never become a valid
        // head, so waiting stops there.
        if (m_buffer.size() > kMaxHeadBytes)
            return refuse(431);
        return Result::Incomplete;
    }
    // The limit counts the closing CRLFCRLF: a head ending at offset 16381 gives 16385 bytes, one
    // past the limit, and is refused.
    if (headEnd + 4 > kMaxHeadBytes)
        return refuse(431);
    if (!parseHead(m_buffer.left(headEnd), request)) {
        request = HttpRequest();
        return refuse(400);
    }
    // Any Transfer-Encoding, chunked or not, gets 411, so bodies are read only by Content-Length.
    if (!request.header("Transfer-Encoding").isEmpty())
        return refuse(411);
    const QByteArray lengthText = request.header("Content-Length");
    qint64 length = 0;
    if (!lengthText.isEmpty()) {
        bool ok = false;
        length = lengthText.toLongLong(&ok);
        if (!ok || length < 0)
            return refuse(400);
    }
    if (length > kMaxBodyBytes)
        return refuse(413);
    const int bodyStart = headEnd + 4;
    // Nothing is consumed while the body is short; the head is parsed again on the next call.
    if (m_buffer.size() - bodyStart < length)
        return Result::Incomplete;
    request.body = m_buffer.mid(bodyStart, int(length));
    // Only this request's bytes are removed, so pipelined requests stay for the next call.
    m_buffer.remove(0, bodyStart + int(length));
    return Result::Ready;
}
