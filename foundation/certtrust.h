#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

class QNetworkReply;

// Certificate authorities that this process trusts beside the system's. The
// installation may name a PEM file of them (deployment value TrustedCaFile);
// tests add the stand-in server's throw-away authority the same way. Nothing
// here turns verification off: a chain is accepted only when it verifies for
// the host against the system's authorities and the added ones.
//
// The system's authorities are never loaded as a whole: Qt's sockets look up
// the one a chain needs in the system's folder, by its hash, during the
// handshake, and adding authorities keeps it so.
namespace CertTrust {

// Adds every CA certificate of the PEM file to Qt Network's default
// configuration (so every QNetworkAccessManager made afterwards trusts it).
// Returns the number added; 0 when the file is missing, unreadable or holds
// no certificate (a debug line says so, without the file's content). The
// first call sets up Qt's TLS (it loads OpenSSL), some tens of ms.
int addTrustedCaFile(const QString &pemPath);

// The deployment's TrustedCaFile, resolved against appDirPath when relative,
// kept to be added by the next ensureTrusted(). Reads nothing, so the start
// of the program does not pay for TLS. Nothing when the value is empty.
void trustDeploymentAuthorities(const QString &appDirPath);

// Adds the files kept by trustDeploymentAuthorities, each once. Whatever
// makes a TLS connection through Qt Network calls it before its request;
// chainIsTrusted and addedAuthorities call it themselves.
void ensureTrusted();

// The authorities added so far, in the order they were added.
QList<QSslCertificate> addedAuthorities();

// True when the certificate's subject alternative names hold hostName, as
// web browsers require: an address among its address entries, a name among
// its DNS entries (case ignored). A DNS name may begin with a wildcard label
// ("*.example.org"), which stands for exactly one label. The common name is
// not read (Qt's own check of a socket's peer falls back to it).
bool namesHost(const QSslCertificate &certificate, const QString &hostName);

// True when chain (the server's certificate first) verifies for hostName
// against the system's authorities and the added ones, the server's
// certificate names hostName (namesHost) and may serve TLS: it has no
// extended key usage, or one that holds server authentication. For the web
// engine, whose own store does not know the added authorities.
bool chainIsTrusted(const QList<QSslCertificate> &chain, const QString &hostName);

// Refuses the peer of reply (a request to an https address) when its
// certificate does not name the request's host (namesHost): the reply is
// aborted once the handshake is done, before anything of the request is
// sent, and finishes with QNetworkReply::OperationCanceledError.
void requireNamedPeer(QNetworkReply *reply);

} // namespace CertTrust
