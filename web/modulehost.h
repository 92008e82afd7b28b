#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

struct WebEngineHost;

// Inside the engine module: the program's services (WebEngineHost,
// webengine.h), kept from the entry point. Before the program has handed
// them over nothing is trusted and no address is shown, with a warning.
// GUI thread only.
namespace ModuleHost {

void set(const WebEngineHost *host);

// The program's CertTrust::chainIsTrusted; false without the program.
bool chainIsTrusted(const QList<QSslCertificate> &chain, const QString &hostName);
// The program's webUrlFrom; an invalid QUrl without the program.
QUrl webUrlFrom(const QString &text);

} // namespace ModuleHost
