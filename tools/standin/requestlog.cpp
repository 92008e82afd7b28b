/*
 * Appends one line per request to a log file in the given directory, and one line per spoiled
 * answer to a second file opened only when first needed. Each write is flushed at once.
 */
#include "requestlog.h"

#include <QDir>

bool RequestLog::open(const QString &dir)
{
    m_file.setFileName(QDir(dir).filePath(QString::fromLatin1(kFileName)));
    // Made with the first spoiled answer: a run without any leaves no file.
    m_spoiled.setFileName(QDir(dir).filePath(QString::fromLatin1(kSpoiledFileName)));
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void RequestLog::writeSpoiled(const QByteArray &target, qint64 bytes)
{
    if (!m_spoiled.isOpen() && !m_spoiled.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // One line per spoiled answer: its target, a tab, then the bytes written.
    m_spoiled.write(target + '\t' + QByteArray::number(bytes) + '\n');
    m_spoiled.flush();
}

void RequestLog::write(const HttpRequest &request)
{
    // If opening failed, requests are dropped without a trace.
    if (!m_file.isOpen())
        return;
    m_file.write(line(request));
    m_file.flush();
}

QByteArray RequestLog::line(const HttpRequest &request)
{
    return request.method + ' ' + request.target + '\t' + escapeBody(request.body) + '\n';
}

// Escapes CR, LF, tab and the percent sign itself, so a body stays on its line, no tab inside it
// can be taken for the separator, and each escape maps back to exactly one byte.
QByteArray RequestLog::escapeBody(const QByteArray &body)
{
    QByteArray out;
    out.reserve(body.size());
    for (const char c : body) {
        switch (c) {
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        case '\t': out += "%09"; break;
        case '%': out += "%25"; break;
        default: out += c;
        }
    }
    return out;
}
