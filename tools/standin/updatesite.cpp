/*
 * Serves the update server's two GET routes, the version check and the package download, from the
 * Settings fixed at construction. Each request reads its files again, so a file replaced between
 * requests is served in its new form. An answer that was not configured gives 404, and a file that
 * cannot be read gives 500. The package response carries the download name and an optional
 * signature header, and takes its body-sending settings from Settings.
 */
#include "updatesite.h"

#include "routetable.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reads the whole file into *bytes. Returns false only when the file cannot be opened, and *bytes
// is then left untouched.
bool readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

} // namespace

UpdateSite::UpdateSite(Settings settings)
    : m_settings(std::move(settings))
{
    // The default name is the package file's last path component: "/tmp/x/pkg.zip" gives
    // "pkg.zip". A name that was set explicitly, even a quoted or path-like one, is kept.
    if (m_settings.packageName.isEmpty() && !m_settings.packageFile.isEmpty())
        m_settings.packageName = QFileInfo(m_settings.packageFile).fileName();
}

void UpdateSite::addRoutes(RouteTable &routes) const
{
    const QString product = QString::fromLatin1(kProductId);
    // Both handlers ignore the request and capture this, so the UpdateSite must outlive every use
    // of these routes.
    routes.add("GET", QStringLiteral("/cv/") + product, [this](const HttpRequest &) { return versionCheck(); });
    routes.add("GET", QStringLiteral("/up/") + product, [this](const HttpRequest &) { return package(); });
}

HttpResponse UpdateSite::versionCheck() const
{
    // A configured raw body wins over the JSON reply, even when a version is also set.
    if (!m_settings.cvBodyFile.isEmpty()) {
        QByteArray body;
        if (!readFile(m_settings.cvBodyFile, &body))
            return HttpResponse::error(500);
        return HttpResponse::withBody(200, "text/plain; charset=utf-8", body);
    }
    // Only a null version means no answer; an empty but non-null version still gives JSON with an
    // empty verNum.
    if (m_settings.version.isNull())
        return HttpResponse::error(404);
    const QJsonObject reply{{QStringLiteral("verNum"), m_settings.version},
                            {QStringLiteral("verInfo"), m_settings.notes}};
    return HttpResponse::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

HttpResponse UpdateSite::package() const
{
    if (m_settings.packageFile.isEmpty())
        return HttpResponse::error(404);
    QByteArray body;
    if (!readFile(m_settings.packageFile, &body))
        return HttpResponse::error(500);
    HttpResponse response = HttpResponse::withBody(200, "application/zip", body);
    // Exactly as given: tests send quoted and path-like names on purpose.
    response.addHeader("Content-Disposition", "attachment; filename=" + m_settings.packageName.toUtf8());
    if (!m_settings.signatureFile.isEmpty()) {
        QByteArray signature;
        if (!readFile(m_settings.signatureFile, &signature))
            return HttpResponse::error(500);
        signature = signature.trimmed();
        // A line break left inside the signature would split the header, so a multi-line file
        // gives 500 instead of being sent.
        if (signature.contains('\n') || signature.contains('\r'))
            return HttpResponse::error(500);
        response.addHeader(kSignatureHeader, signature);
    }
    response.sendContentLength = m_settings.sendContentLength;
    response.cutAfter = m_settings.cutAfter;
    response.endless = m_settings.endlessBody;
    return response;
}
