#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Ed25519 detached signatures (libsodium) of update packages. The maker
// signs, with the secret key, a statement that names the package's
// application, its version as the update server offers it, and the SHA-256 of
// its bytes (packageStatement); the program carries the public key (the
// deployment value UpdatePublicKey) and accepts a package only when the
// statement for its own application name, the offered version and the bytes
// it holds verifies, and that version is newer than its own (checkPackage).
// A signature thus never carries a package to another application or under
// another version. Keys and signatures travel as standard base64 text;
// surrounding white space is ignored, anything else that is not base64 makes
// a key or signature unusable.
//
// Nothing verifies without a key: an empty key, or a key or signature that
// does not decode to exactly its length, makes every check false.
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

// What the maker signs for a package, UTF-8, each line ending in "\n":
//     Korvan update package
//     app: <app>
//     version: <version>
//     sha256: <sha256Hex>
// Empty (nothing can be signed or verify) when app or version is empty or
// holds a control character, or sha256Hex is not 64 lower-case hex digits.
QByteArray packageStatement(const QString &app, const QString &version, const QByteArray &sha256Hex);
// True for an application name or version the statement can carry.
bool isStatementValue(const QString &value);

// The SHA-256 of everything device holds, read from its start to its end, as
// 64 lower-case hex digits; empty when it cannot be read to its end. The
// device must be open for reading and able to seek.
QByteArray sha256Hex(QIODevice *device);

// The base64 signature of the statement for app, version and the bytes of
// package; empty when the key is unusable or the package cannot be read.
QByteArray signPackage(const QByteArray &secretKeyBase64, const QString &app, const QString &version,
                       QIODevice *package);

enum class Verdict {
    Accepted,
    BadSignature, // no valid signature of the statement for these bytes
    NotNewer,     // signed, but the version is not newer than the running one
};

// The check before a package is installed: the signature must verify the
// statement for app, version and the bytes package holds, and version must be
// newer than ownVersion (both as versionNumber() reads them).
Verdict checkPackage(const QByteArray &publicKeyBase64, const QByteArray &signatureBase64, const QString &app,
                     const QString &version, const QString &ownVersion, QIODevice *package);
QString verdictText(Verdict verdict);

// Beside an accepted package the update dialog leaves its signature for
// Update: <package>.sig, UTF-8, line 1 the version as offered, line 2 the
// base64 signature, each ending in "\n".
inline constexpr char kSignatureFileSuffix[] = ".sig";

struct SignatureNote
{
    QString version;
    QByteArray signature;
};

QByteArray signatureNoteText(const SignatureNote &note);
// False for anything but exactly the two lines (the last line end may be
// missing), or for an empty line.
bool parseSignatureNote(const QByteArray &text, SignatureNote *note);
// Reads and parses the note at path; false when it is missing, unreadable,
// larger than a note can be, or malformed.
bool readSignatureNote(const QString &path, SignatureNote *note);
// Replaces the note at path with a new file (a link there is replaced, never
// written through); false, and no note left, when it cannot be written whole.
bool writeSignatureNote(const QString &path, const SignatureNote &note);

// Key files hold one base64 line. writeKeyPair() refuses to replace an
// existing file of either name; the secret file is created readable and
// writable by its owner only, never wider, not even for a moment. False, with
// *error, when a file could not be written (nothing is left behind then).
bool writeKeyPair(const KeyPair &keys, const QString &secretPath, const QString &publicPath, QString *error);

// The first line of a key file, trimmed; empty (with *error) when the file
// cannot be read.
QByteArray readKeyFile(const QString &path, QString *error);

} // namespace PackageSignature
