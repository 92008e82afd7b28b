#pragma once

#include "httprequest.h"

#include <QByteArray>

// Splits the bytes of one connection into requests, within fixed bounds: the
// request line and headers together at most kMaxHeadBytes, a body at most
// kMaxBodyBytes (announced by Content-Length; a chunked body is not taken).
// A refusal is final: the connection answers refusalStatus() and closes.
class HttpRequestReader
{
public:
    static constexpr int kMaxHeadBytes = 16 * 1024;
    static constexpr int kMaxBodyBytes = 64 * 1024;

    enum class Result {
        Incomplete, // more bytes needed
        Ready,      // request holds the next request; its bytes are consumed
        Refused,    // see refusalStatus(); request holds what was read of it
    };

    void append(const QByteArray &bytes);
    // Takes the next whole request out of the bytes appended so far.
    Result next(HttpRequest &request);
    int refusalStatus() const { return m_refusalStatus; }
    // Bytes appended and not yet taken.
    int pendingBytes() const { return m_buffer.size(); }

private:
    Result refuse(int status);
    bool parseHead(const QByteArray &head, HttpRequest &request);

    QByteArray m_buffer;
    int m_refusalStatus = 0;
};
