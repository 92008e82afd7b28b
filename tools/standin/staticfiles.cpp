/*
 * Maps decoded request paths onto regular files under one canonical root folder and serves each
 * file whole, with a type guessed from its name. Every refusal, from a bad path to an unreadable
 * file, becomes the same 404.
 */
#include "staticfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

const char kIndexFile[] = "index.html";

} // namespace

StaticFiles::StaticFiles(const QString &root)
    : m_root(root.isEmpty() ? QString() : QFileInfo(root).canonicalFilePath())
{
}

QString StaticFiles::resolve(const QString &path) const
{
    if (m_root.isEmpty() || !path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QChar(0)))
        return {};
    // Empty segments are dropped, so "//a//b" names the same file as "/a/b".
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (segment == QLatin1String("..") || segment == QLatin1String("."))
            return {};
    }
    QFileInfo info(m_root + QLatin1Char('/') + segments.join(QLatin1Char('/')));
    if (info.isDir())
        info.setFile(QDir(info.filePath()).filePath(QLatin1String(kIndexFile)));
    // Links are followed only while they stay inside the root.
    const QString canonical = info.canonicalFilePath();
    // Comparing with the root plus "/" excludes the root itself and a sibling such as "/srv/www2"
    // for the root "/srv/www".
    if (canonical.isEmpty() || !canonical.startsWith(m_root + QLatin1Char('/')) || !QFileInfo(canonical).isFile())
        return {};
    return canonical;
}

HttpResponse StaticFiles::serve(const HttpRequest &request) const
{
    if (request.method != "GET")
        return HttpResponse::error(404);
    const QString filePath = resolve(request.path());
    if (filePath.isEmpty())
        return HttpResponse::error(404);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return HttpResponse::error(404);
    return HttpResponse::withBody(200, contentType(filePath), file.readAll());
}

QByteArray StaticFiles::contentType(const QString &filePath)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchExtension);
    QByteArray name = type.name().toLatin1();
    // Only the extension is consulted; text types get a UTF-8 charset added.
    if (type.inherits(QStringLiteral("text/plain")) || name.startsWith("text/"))
        name += "; charset=utf-8";
    return name;
}
