#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What a route answers. Besides a normal reply it can ask the connection to
// leave the request unanswered (hang), to send the body without a length
// (the closing connection ends it), or to send only a part of the body under
// the full length and then drop the connection (cutAfter), or to go on
// sending filler after the body until the client hangs up (endless).
struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers; // besides Content-Length and Connection
    QByteArray body;
    bool hang = false;
    bool sendContentLength = true;
    qint64 cutAfter = -1; // < 0: the whole body
    // After the body, filler bytes follow without end, as fast as the client
    // takes them, until it hangs up (sent without a length).
    bool endless = false;

    // Spoiled on purpose, for the tests of a client that must bound what it
    // reads: what goes on the wire in place of the answer as it would be.
    enum class Spoil {
        None,
        HugeChunk,   // the head, chunked, a chunk of size 7fffffffffffffff, then filler without end
        HeaderLines, // a status line, then header lines without end
        HeaderLine,  // a status line, then one header line without end
        StatusLine,  // a status line without end
        Drip,        // the answer, one byte a second
    };
    Spoil spoil = Spoil::None;

    static HttpResponse withBody(int status, const QByteArray &contentType, const QByteArray &body);
    static HttpResponse html(const QString &title, const QString &bodyHtml, int status = 200);
    static HttpResponse plainText(int status, const QByteArray &text);
    static HttpResponse json(const QByteArray &json);
    // A plain-text reply naming the status ("404 Not Found").
    static HttpResponse error(int status);
    static HttpResponse unanswered();

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
    // True when the connection has to close after this reply, whatever the
    // client asked: the body has no length, is cut short or has no end.
    bool closesConnection() const { return !sendContentLength || cutAfter >= 0 || endless || spoil != Spoil::None; }
    // The bytes on the wire up to the end of the part of the body that is sent.
    QByteArray serialize(bool keepAlive) const;

    static QByteArray reasonPhrase(int status);
};
