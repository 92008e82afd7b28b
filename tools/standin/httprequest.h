#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// One HTTP/1.x request as the stand-in read it. Header names keep the
// client's spelling; header() looks them up case-insensitively.
struct HttpRequest
{
    QByteArray method;
    QByteArray target;  // as sent: path and query, still percent-encoded
    QByteArray version; // "HTTP/1.1" or "HTTP/1.0"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (trimmed), or an empty array.
    QByteArray header(const QByteArray &name) const;
    // The target before "?", percent-decoded.
    QString path() const;
    // The target after "?"; values percent-decoded by toQueryItemValue.
    QUrlQuery query() const;
    // HTTP/1.1 keeps the connection unless the client says "close";
    // HTTP/1.0 closes it unless the client says "keep-alive".
    bool keepAlive() const;
};
