#include "certtrust.h"

#include "deployment.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkReply>
#include <QSslCertificateExtension>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>

#include <utility>

namespace {

constexpr char kExtendedKeyUsageOid[] = "2.5.29.37";
// Qt gives the purposes of an extended key usage by OpenSSL's long name, or
// by their number when OpenSSL has no name for them.
constexpr char kServerAuthenticationName[] = "TLS Web Server Authentication";
constexpr char kServerAuthenticationOid[] = "1.3.6.1.5.5.7.3.1";

struct Trust
{
    QMutex mutex;
    QStringList pendingFiles; // named at start, added by ensureTrusted
    QList<QSslCertificate> added;
};

Trust &trust()
{
    static Trust state;
    return state;
}

// With trust().mutex held.
int addFile(const QString &pemPath)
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
    // Any change to the default configuration's list of authorities
    // (QSslConfiguration::setCaCertificates, and addCaCertificates, which
    // replaced this call) turns off the sockets' lookup of the system's in
    // their folder: they would trust the added ones alone, or the system's
    // had to be read into the list first (every file twice, through its hash
    // link too, some 150 ms). This call adds to the list and keeps the
    // lookup.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QSslSocket::addDefaultCaCertificates(certificates);
    QT_WARNING_POP
    trust().added.append(certificates);
    return certificates.size();
}

// With trust().mutex held.
void addPendingFiles()
{
    const QStringList files = std::exchange(trust().pendingFiles, {});
    for (const QString &file : files)
        addFile(file);
}

// No extended key usage, or one that names server authentication: what a
// browser accepts of a server's certificate.
bool mayServeTls(const QSslCertificate &certificate)
{
    const QList<QSslCertificateExtension> extensions = certificate.extensions();
    for (const QSslCertificateExtension &extension : extensions) {
        if (extension.oid() != QLatin1String(kExtendedKeyUsageOid))
            continue;
        const QVariantList purposes = extension.value().toList();
        for (const QVariant &purpose : purposes) {
            const QString name = purpose.toString();
            if (name == QLatin1String(kServerAuthenticationName) || name == QLatin1String(kServerAuthenticationOid))
                return true;
        }
        return false;
    }
    return true;
}

} // namespace

namespace CertTrust {

int addTrustedCaFile(const QString &pemPath)
{
    QMutexLocker lock(&trust().mutex);
    return addFile(pemPath);
}

void trustDeploymentAuthorities(const QString &appDirPath)
{
    const QString value = deployment().trustedCaFile.trimmed();
    if (value.isEmpty())
        return;
    const QString path = QDir::isAbsolutePath(value) ? value : QDir(appDirPath).filePath(value);
    QMutexLocker lock(&trust().mutex);
    trust().pendingFiles.append(path);
}

void ensureTrusted()
{
    QMutexLocker lock(&trust().mutex);
    addPendingFiles();
}

QList<QSslCertificate> addedAuthorities()
{
    QMutexLocker lock(&trust().mutex);
    addPendingFiles();
    return trust().added;
}

bool namesHost(const QSslCertificate &certificate, const QString &hostName)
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
        // "*." followed by at least two labels matches one first label.
        if (name.startsWith(QLatin1String("*.")) && name.count(QLatin1Char('.')) >= 2 && firstDot > 0
            && host.midRef(firstDot) == name.midRef(1))
            return true;
    }
    return false;
}

bool chainIsTrusted(const QList<QSslCertificate> &chain, const QString &hostName)
{
    if (chain.isEmpty())
        return false;
    ensureTrusted();
    // QSslCertificate::verify checks against the default configuration's
    // authorities (the added ones) and the system's; it does not look at
    // what the certificate may be used for.
    return QSslCertificate::verify(chain, hostName).isEmpty() && namesHost(chain.first(), hostName)
           && mayServeTls(chain.first());
}

void requireNamedPeer(QNetworkReply *reply)
{
    // Emitted when the handshake is done and before the request is written;
    // the reply's thread waits for the connected slots, so an abort here
    // comes first.
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply] {
        const QString host = reply->url().host();
        if (namesHost(reply->sslConfiguration().peerCertificate(), host))
            return;
        qDebug() << "certificate refused for" << host << "- it does not name the host among its alternative names";
        reply->abort();
    });
}

} // namespace CertTrust
