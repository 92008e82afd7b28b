#include "webpage.h"

#include "modulehost.h"
#include "webenginedefaults.h"

#include <QDebug>
#include <QWebEngineCertificateError>

WebPage::WebPage(QObject *parent)
    : QWebEnginePage(WebEngineDefaults::profile(), parent)
{
}

WebPage::~WebPage() = default;

bool WebPage::certificateError(const QWebEngineCertificateError &error)
{
    const QString host = error.url().host();
    // The engine's store knows only the system's authorities, so an
    // authority this process added is unknown to it. That error alone is
    // ours to settle; every other one (a name, a date, a revocation) stands
    // as the engine decided.
    if (error.error() == QWebEngineCertificateError::CertificateAuthorityInvalid && error.isOverridable()
        && ModuleHost::chainIsTrusted(error.certificateChain(), host))
        return true;
    qDebug() << "certificate refused for" << host << error.errorDescription();
    return false;
}
