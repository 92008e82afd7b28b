#include "webpage.h"

#include "certtrust.h"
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
    if (error.isOverridable() && CertTrust::chainIsTrusted(error.certificateChain(), host))
        return true;
    qDebug() << "certificate refused for" << host << error.errorDescription();
    return false;
}
