#include "certtrust.h"

#include "deployment.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslError>

namespace {

QList<QSslCertificate> &added()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

// Whether the subject alternative names of certificate hold hostName: an
// address among the address entries, a name among the DNS entries (case
// ignored; "*." followed by at least two labels matches one first label).
bool alternativeNamesHold(const QSslCertificate &certificate, const QString &hostName)
{
    const auto names = certificate.subjectAlternativeNames();
    const QHostAddress address(hostName);
    if (!address.isNull()) {
        const QStringList entries = names.values(QSsl::IpAddressEntry);
        for (const QString &entry : entries) {
            if (QHostAddress(entry).isEqual(address))
                return true;
        }
        return false;
    }
    const QString host = hostName.toLower();
    const int firstDot = host.indexOf(QLatin1Char('.'));
    const QStringList entries = names.values(QSsl::DnsEntry);
    for (const QString &entry : entries) {
        const QString name = entry.toLower();
        if (name == host)
            return true;
        if (name.startsWith(QLatin1String("*.")) && name.count(QLatin1Char('.')) >= 2 && firstDot > 0
            && host.midRef(firstDot) == name.midRef(1))
            return true;
    }
    return false;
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
    return QSslCertificate::verify(chain, hostName).isEmpty() && alternativeNamesHold(chain.first(), hostName);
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
