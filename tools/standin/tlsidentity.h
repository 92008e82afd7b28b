#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

// The certificate the stand-in shows on TLS connections, with its key and the
// authority that signed it. generate() makes a throw-away authority and a
// server certificate for 127.0.0.1 and localhost signed by it, at each start,
// so a client trusts exactly this run's authority and nothing else.
class TlsIdentity
{
public:
    // Fresh P-256 keys; the authority is valid from a day ago for 30 days.
    bool generate();
    // A PEM certificate file (the server's certificate first, then any
    // intermediates and the authority) and a PEM key file (RSA or EC). The
    // authority is the file's last certificate (the server's own when alone).
    bool load(const QString &certificatePath, const QString &keyPath);
    QString error() const { return m_error; }

    QSslCertificate authority() const { return m_chain.isEmpty() ? QSslCertificate() : m_chain.last(); }
    QList<QSslCertificate> chain() const { return m_chain; } // server's first
    QSslKey key() const { return m_key; }

    // For QSslSocket::startServerEncryption: this identity, no client certificates asked.
    QSslConfiguration serverConfiguration() const;

private:
    QList<QSslCertificate> m_chain;
    QSslKey m_key;
    QString m_error;
};
