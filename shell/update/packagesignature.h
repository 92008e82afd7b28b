#pragma once

#include <QByteArray>
#include <QString>

// Ed25519 detached signatures (libsodium) over the whole bytes of an update
// package. The maker signs a package with the secret key; the program carries
// the public key (the deployment value UpdatePublicKey) and accepts a package
// only when its signature verifies. Keys and signatures travel as standard
// base64 text; surrounding white space is ignored, anything else that is not
// base64 makes a key or signature unusable.
//
// Nothing verifies without a key: an empty key, or a key or signature that
// does not decode to exactly its length, makes verify() false for any data.
// Thread-safe: libsodium is started once, on first use.
namespace PackageSignature {

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSecretKeyBytes = 64; // libsodium's form: seed and public key
inline constexpr int kSignatureBytes = 64;

// The reply header of the update server that carries a package's signature.
inline constexpr char kSignatureHeader[] = "X-Package-Signature";

struct KeyPair
{
    QByteArray publicKey; // base64, kPublicKeyBytes decoded
    QByteArray secretKey; // base64, kSecretKeyBytes decoded
};

// A fresh key pair from the system's random source. Both fields are empty
// when libsodium cannot start.
KeyPair generateKeyPair();

// The base64 signature of data; empty when the secret key is unusable.
QByteArray sign(const QByteArray &secretKeyBase64, const QByteArray &data);

// True only for a usable key and signature that is valid for data.
bool verify(const QByteArray &publicKeyBase64, const QByteArray &signatureBase64, const QByteArray &data);

// The same over a file's bytes as they stand on disk, read in one piece
// (mapped where the system allows). A file that cannot be read signs to
// nothing and verifies as false; *error (when given) says why.
QByteArray signFile(const QByteArray &secretKeyBase64, const QString &path, QString *error = nullptr);
bool verifyFile(const QByteArray &publicKeyBase64, const QByteArray &signatureBase64, const QString &path);

// Key files hold one base64 line. writeKeyPair() refuses to replace an
// existing file of either name; the secret file is created readable and
// writable by its owner only, never wider, not even for a moment. False, with
// *error, when a file could not be written (nothing is left behind then).
bool writeKeyPair(const KeyPair &keys, const QString &secretPath, const QString &publicPath, QString *error);

// The first line of a key file, trimmed; empty (with *error) when the file
// cannot be read.
QByteArray readKeyFile(const QString &path, QString *error);

} // namespace PackageSignature
