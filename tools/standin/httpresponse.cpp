/*
 * Builds responses and turns them into wire bytes. The factories set status, body and a
 * Content-Type header, while unanswered only sets hang. serialize writes the status line, a fixed
 * Server header, the route's headers, Content-Length unless suppressed or endless, a Connection
 * header from the client's wish and closesConnection, then the body or its cut prefix.
 */
#include "httpresponse.h"

HttpResponse HttpResponse::withBody(int status, const QByteArray &contentType, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.addHeader("Content-Type", contentType);
    return response;
}

HttpResponse HttpResponse::html(const QString &title, const QString &bodyHtml, int status)
{
    // Only the title is escaped; bodyHtml goes in as markup.
    const QString page = QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n"
                                        "<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n"
                                        "<body>\n%2\n</body>\n</html>\n")
                             .arg(title.toHtmlEscaped(), bodyHtml);
    return withBody(status, "text/html; charset=utf-8", page.toUtf8());
}

HttpResponse HttpResponse::plainText(int status, const QByteArray &text)
{
    return withBody(status, "text/plain; charset=utf-8", text);
}

HttpResponse HttpResponse::json(const QByteArray &json)
{
    return withBody(200, "application/json", json);
}

HttpResponse HttpResponse::error(int status)
{
    return plainText(status, QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n');
}

HttpResponse HttpResponse::unanswered()
{
    HttpResponse response;
    response.hang = true;
    return response;
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    // A status outside this table still serializes, with the phrase "Unknown".
    default: return "Unknown";
    }
}

QByteArray HttpResponse::serialize(bool keepAlive) const
{
    const bool close = !keepAlive || closesConnection();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Server: standin\r\n";
    for (const auto &header : headers)
        out += header.first + ": " + header.second + "\r\n";
    // An endless body gets no length, since filler follows it.
    if (sendContentLength && !endless)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    // With cutAfter 3 and a 10-byte body, Content-Length says 10 but only 3 bytes follow, and
    // closesConnection has already forced "Connection: close"; a cutAfter past the body's size
    // sends it whole.
    out += cutAfter >= 0 ? body.left(int(qMin<qint64>(cutAfter, body.size()))) : body;
    return out;
}
