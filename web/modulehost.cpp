/*
 * Keeps the service table the program passes in at the module's entry point and forwards both
 * calls through it. Until set has run, each call warns and answers false or an invalid QUrl.
 */
#include "modulehost.h"

#include "webengine.h"

#include <QtGlobal>

namespace {

const WebEngineHost *s_host = nullptr;

// Warns on every call made while s_host is null, not only on the first.
const WebEngineHost *host()
{
    if (!s_host)
        qWarning("web engine module: used before the program handed over its services (WebEngine::instance)");
    return s_host;
}

} // namespace

namespace ModuleHost {

void set(const WebEngineHost *programHost)
{
    s_host = programHost;
}

bool chainIsTrusted(const QList<QSslCertificate> &chain, const QString &hostName)
{
    const WebEngineHost *program = host();
    return program && program->chainIsTrusted(chain, hostName);
}

QUrl webUrlFrom(const QString &text)
{
    const WebEngineHost *program = host();
    return program ? program->webUrlFrom(text) : QUrl();
}

} // namespace ModuleHost
