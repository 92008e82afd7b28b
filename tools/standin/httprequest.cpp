/*
 * Reads an HttpRequest's raw fields: a case-insensitive header lookup, the target split at its
 * first '?', and the keep-alive decision from the version and the Connection header.
 */
#include "httprequest.h"

#include <QUrl>

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QString HttpRequest::path() const
{
    const int question = target.indexOf('?');
    return QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
}

QUrlQuery HttpRequest::query() const
{
    const int question = target.indexOf('?');
    return QUrlQuery(question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1)));
}

bool HttpRequest::keepAlive() const
{
    // Lowered first, so "Keep-Alive" or "Close" in any case still matches.
    const QByteArray connection = header("Connection").toLower();
    if (version == "HTTP/1.0")
        return connection.contains("keep-alive");
    return !connection.contains("close");
}
