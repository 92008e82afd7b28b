#include "certtrust.h"

#include "deployment.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QSslError>

namespace {

QList<QSslCertificate> &added()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

} // namespace

namespace CertTrust {

int addTrustedCaFile(const QString &pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "trusted authorities: cannot read" << pemPath;
        return 0;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty()) {
        qDebug() << "trusted authorities: no certificate in" << pemPath;
        return 0;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // While Qt loads the system's authorities on demand, the default list is
    // empty, and any change to it turns that loading off for every socket:
    // the system's go into the list first, or the added ones would be all
    // that TLS connections trust.
    QList<QSslCertificate> authorities = config.caCertificates();
    if (authorities.isEmpty())
        authorities = QSslConfiguration::systemCaCertificates();
    authorities += certificates;
    config.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(config);
    added().append(certificates);
    return certificates.size();
}

QList<QSslCertificate> addedAuthorities()
{
    return added();
}

bool chainIsTrusted(const QList<QSslCertificate> &chain, const QString &hostName)
{
    if (chain.isEmpty())
        return false;
    // QSslCertificate::verify checks against the default configuration's
    // authorities, which hold the system's and the added ones.
    return QSslCertificate::verify(chain, hostName).isEmpty();
}

void trustDeploymentAuthorities(const QString &appDirPath)
{
    const QString value = deployment().trustedCaFile.trimmed();
    if (value.isEmpty())
        return;
    const QString path = QDir::isAbsolutePath(value) ? value : QDir(appDirPath).filePath(value);
    addTrustedCaFile(path);
}

} // namespace CertTrust
