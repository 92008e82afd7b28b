#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Reads one HTTP/1.1 reply from the bytes of its connection as they arrive,
// within fixed bounds whatever the server sends. No sockets, no signals: the
// caller feeds what it read and takes the body out as it goes.
//
// The head (status line and header lines, any interim 1xx replies before it
// included) may take at most kMaxHeadBytes and kMaxHeaderLines lines; the
// trailers after a chunked body the same again. A chunk-size line may take
// kMaxChunkLineBytes. Past a bound the reply fails with HeadTooLarge (or
// Malformed for a chunk line), having held no more than the bound.
//
// The body is framed as the head says: chunked (Transfer-Encoding ending in
// "chunked"), by Content-Length, or by the end of the connection (any other
// Transfer-Encoding, or neither). Chunk sizes and lengths only say where the
// body ends; nothing is ever reserved for them, and feed() hands over at
// most the room the caller gives. Codings other than chunked are not undone:
// the body is delivered as the server sent it.
//
//     HttpReplyParser parser;
//     consumed = parser.feed(data, size, &body, room);   // again with the rest
//     ... at the end of the connection: parser.endOfInput();
class HttpReplyParser
{
public:
    static constexpr int kMaxHeadBytes = 64 * 1024;
    static constexpr int kMaxHeaderLines = 256;
    static constexpr int kMaxChunkLineBytes = 4 * 1024;

    enum class Stage {
        Head,     // the status line and the headers are being read
        Body,     // the head is complete; the body is being read
        Complete, // the whole reply has been read
        Failed,   // see failure(); nothing more is read
    };
    enum class Failure {
        None,
        HeadTooLarge, // the head or the trailers passed their bound
        Malformed,    // not an HTTP/1.x reply, or a framing it cannot have
        CutShort,     // the connection ended before the reply did
    };
    using HeaderFields = QList<QPair<QByteArray, QByteArray>>;

    // Takes bytes from data, in order, and returns how many it took. Body
    // bytes are appended to *body, at most maxBody of them (the rest of data
    // is left for the next call, once the caller has made room). Stops after
    // the head, so the caller sees the head before any of the body, and at
    // Complete or Failed, after which it takes nothing.
    qsizetype feed(const char *data, qsizetype size, QByteArray *body, qint64 maxBody);
    // The connection ended: a body delimited by the end is complete, any
    // other unfinished reply failed as CutShort.
    void endOfInput();

    Stage stage() const { return m_stage; }
    Failure failure() const { return m_failure; }
    // A text for debug lines, naming the bound or the fault; empty until Failed.
    QString errorString() const;

    // Valid once the stage is past Head.
    bool headComplete() const { return m_headComplete; }
    int statusCode() const { return m_statusCode; }
    QByteArray reasonPhrase() const { return m_reasonPhrase; }
    // In the order received; a name received twice is listed twice.
    const HeaderFields &headerFields() const { return m_fields; }
    // The declared Content-Length of a body framed by it, else -1.
    qint64 contentLength() const { return m_contentLength; }
    // Body bytes handed over so far.
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    enum class Step {
        StatusLine,
        HeaderLine,
        LengthBody,
        CloseBody,
        ChunkSizeLine,
        ChunkData,
        ChunkDataEnd,
        TrailerLine,
        Done,
    };

    qsizetype takeLine(const char *data, qsizetype size, int limit, bool *complete);
    void lineTaken();
    bool readStatusLine(const QByteArray &line);
    void readHeaderLine(const QByteArray &line);
    void headEnded();
    void readFraming();
    void readChunkSizeLine(const QByteArray &line);
    qsizetype takeBody(const char *data, qsizetype size, qint64 available, QByteArray *body, qint64 *room);
    void fail(Failure failure, const char *what);
    void complete();

    Stage m_stage = Stage::Head;
    Step m_step = Step::StatusLine;
    Failure m_failure = Failure::None;
    QString m_errorString;
    QByteArray m_line; // the line being read, without its end
    int m_lineBytes = 0; // its bytes received, line end included
    int m_headBytes = 0; // of the head (or the trailers) so far
    int m_headLines = 0;
    bool m_headComplete = false;
    int m_statusCode = 0;
    QByteArray m_reasonPhrase;
    HeaderFields m_fields;
    qint64 m_contentLength = -1;
    qint64 m_remaining = 0; // of the body, or of the chunk, framed by a length
    qint64 m_bodyBytes = 0;
};
