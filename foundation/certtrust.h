#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Certificate authorities that this process trusts beside the system's. The
// installation may name a PEM file of them (deployment value TrustedCaFile);
// tests add the stand-in server's throw-away authority the same way. Nothing
// here turns verification off: a chain is accepted only when it verifies for
// the host against the system's authorities and the added ones.
namespace CertTrust {

// Adds every CA certificate of the PEM file to Qt Network's default
// configuration (so every QNetworkAccessManager made afterwards trusts it).
// Returns the number added; 0 when the file is missing, unreadable or holds
// no certificate (a debug line says so, without the file's content).
int addTrustedCaFile(const QString &pemPath);

// The authorities added so far, in the order they were added.
QList<QSslCertificate> addedAuthorities();

// True when chain (the server's certificate first) verifies for hostName
// against the system's authorities and the added ones, and the server's
// certificate names hostName among its subject alternative names, as web
// browsers require: its common name is not read (Qt's own check falls back
// to it). A DNS name may begin with a wildcard label ("*.example.org"), which
// stands for exactly one label. For the web engine, whose own store does not
// know the added authorities.
bool chainIsTrusted(const QList<QSslCertificate> &chain, const QString &hostName);

// The deployment's TrustedCaFile, resolved against appDirPath when relative,
// added with addTrustedCaFile. Nothing when the value is empty.
void trustDeploymentAuthorities(const QString &appDirPath);

} // namespace CertTrust
