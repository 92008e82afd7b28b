/*
 * Provides the server's TLS certificate chain and private key, made fresh with OpenSSL or read
 * from PEM files, and turns them into a Qt server configuration. generate makes two P-256 keys, a
 * self-signed authority and a localhost certificate signed by it, then passes each through PEM so
 * Qt can load it. load reads a chain and a key as given. Either one fills m_chain, server
 * certificate first, and m_key, or sets m_error; serverConfiguration uses whatever they left.
 */
#include "tlsidentity.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// Lets std::unique_ptr release each OpenSSL object with its own free function, so every early
// return frees what was made so far.
template<typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

constexpr long kDaySeconds = 24 * 60 * 60;
// Certificates start a day in the past and end 30 days ahead.
constexpr long kValidDays = 30;

QString opensslError(const char *what)
{
    // Only the oldest queued error is reported; with none queued the text after "failed:" is
    // empty.
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    return QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromLatin1(text));
}

KeyPtr makeKey()
{
    KeyContextPtr context(EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr));
    EVP_PKEY *key = nullptr;
    // An elliptic-curve key on the prime256v1 curve, also known as P-256.
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_ec_paramgen_curve_nid(context.get(), NID_X9_62_prime256v1) <= 0
        || EVP_PKEY_keygen(context.get(), &key) <= 0)
        return nullptr;
    return KeyPtr(key);
}

bool addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    // The issuer and subject given here let values such as "hash" and "keyid" be computed from
    // their keys.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

struct Extension
{
    int nid;
    const char *value;
};

// A certificate for key, named commonName, signed by issuerKey as issuer
// (itself when issuer is null), with the extensions in order.
CertPtr makeCertificate(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey,
                        std::initializer_list<Extension> extensions)
{
    CertPtr certificate(X509_new());
    BignumPtr serial(BN_new());
    // Version value 2 means an X.509 v3 certificate, which extensions need. A 127-bit random
    // serial stays positive and within 16 bytes.
    if (!certificate || !serial || X509_set_version(certificate.get(), 2) != 1
        || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1
        || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get()))
        || !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kDaySeconds)
        || !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidDays * kDaySeconds)
        || X509_set_pubkey(certificate.get(), key) != 1)
        return nullptr;
    X509_NAME *name = X509_get_subject_name(certificate.get());
    if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char *>("Korvan stand-in"), -1, -1, 0) != 1
        || X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0) != 1)
        return nullptr;
    // A self-signed certificate names itself as issuer and passes its own key as issuerKey.
    X509 *signer = issuer ? issuer : certificate.get();
    if (X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer)) != 1)
        return nullptr;
    // The public key was set above because "hash" for the subject key identifier is computed from
    // it.
    for (const Extension &extension : extensions) {
        if (!addExtension(certificate.get(), signer, extension.nid, extension.value))
            return nullptr;
    }
    if (X509_sign(certificate.get(), issuerKey, EVP_sha256()) <= 0)
        return nullptr;
    return certificate;
}

// What write puts into a memory BIO; empty when it fails.
template<typename Write>
QByteArray writtenPem(Write write)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return {};
    char *data = nullptr;
    // The memory buffer is not terminated, so its size is passed explicitly; the QByteArray copies
    // the bytes before the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

QByteArray toPem(X509 *certificate)
{
    return writtenPem([certificate](BIO *bio) { return PEM_write_bio_X509(bio, certificate); });
}

QByteArray toPem(EVP_PKEY *key)
{
    return writtenPem(
        [key](BIO *bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
}

QSslKey keyFromPem(const QByteArray &pem)
{
    // Qt needs the key algorithm named, so EC, RSA and DSA are tried in turn and the first key
    // that loads wins.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        const QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

bool TlsIdentity::generate()
{
    const KeyPtr authorityKey = makeKey();
    const KeyPtr serverKey = makeKey();
    if (!authorityKey || !serverKey) {
        m_error = opensslError("making a key");
        return false;
    }
    // pathlen:0 lets this authority sign only end certificates, not further authorities.
    const CertPtr authority = makeCertificate(authorityKey.get(), "Korvan stand-in throw-away authority", nullptr,
                                              authorityKey.get(),
                                              {{NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
                                               {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                               {NID_subject_key_identifier, "hash"}});
    if (!authority) {
        m_error = opensslError("making the authority");
        return false;
    }
    const CertPtr server = makeCertificate(serverKey.get(), "localhost", authority.get(), authorityKey.get(),
                                           {{NID_basic_constraints, "critical,CA:FALSE"},
                                            {NID_key_usage, "critical,digitalSignature"},
                                            {NID_ext_key_usage, "serverAuth"},
                                            {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                            {NID_subject_key_identifier, "hash"},
                                            {NID_authority_key_identifier, "keyid:always"}});
    if (!server) {
        m_error = opensslError("making the server certificate");
        return false;
    }
    // Server first, then authority; serverConfiguration relies on the authority being last.
    m_chain = {QSslCertificate(toPem(server.get())), QSslCertificate(toPem(authority.get()))};
    m_key = keyFromPem(toPem(serverKey.get()));
    if (m_chain.first().isNull() || m_chain.last().isNull() || m_key.isNull()) {
        m_error = QStringLiteral("the made certificate or key does not load");
        return false;
    }
    return true;
}

bool TlsIdentity::load(const QString &certificatePath, const QString &keyPath)
{
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(certificatePath, certificateFile.errorString());
        return false;
    }
    if (!keyFile.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(keyPath, keyFile.errorString());
        return false;
    }
    // All certificates in the file, in file order, so the server's must come first.
    m_chain = QSslCertificate::fromData(certificateFile.readAll(), QSsl::Pem);
    // An encrypted key does not load, since no passphrase is given.
    m_key = keyFromPem(keyFile.readAll());
    if (m_chain.isEmpty()) {
        m_error = QStringLiteral("no PEM certificate in %1").arg(certificatePath);
        return false;
    }
    if (m_key.isNull()) {
        m_error = QStringLiteral("no unencrypted PEM private key in %1").arg(keyPath);
        return false;
    }
    return true;
}

QSslConfiguration TlsIdentity::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The authority itself is not sent: a client that trusts it has it.
    configuration.setLocalCertificateChain(m_chain.mid(0, m_chain.size() > 1 ? m_chain.size() - 1 : 1));
    configuration.setPrivateKey(m_key);
    // The server asks the client for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::SecureProtocols);
    return configuration;
}
