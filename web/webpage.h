#pragma once

#include <QWebEnginePage>

// A page on the web engine's default profile (with the program's settings,
// WebEngineDefaults; the first page starts the engine) that also trusts the
// authorities the program added (its CertTrust, foundation/certtrust.h,
// reached through ModuleHost): the engine's own certificate store knows only
// the system's. Only the error of an authority the engine does not know is
// settled here: accepted when the server's chain verifies for the page's
// host against the system's and the added authorities
// (CertTrust::chainIsTrusted, which reads the host from the subject
// alternative names only, as the engine does). Every other error is
// refused, as the engine would.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WebPage(QObject *parent = nullptr);
    ~WebPage() override;

protected:
    bool certificateError(const QWebEngineCertificateError &error) override;
};
