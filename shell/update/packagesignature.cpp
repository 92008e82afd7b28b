/*
 * Signs and checks update packages with libsodium Ed25519 detached signatures over a text
 * statement rather than over the package bytes. The package is hashed with sha256Hex and the hash
 * goes into packageStatement. sign and verify work on that statement, and checkPackage adds the
 * version test. Signatures also travel in a two-line note file written beside the package and read
 * back later. Key pairs are written to two new files and read back one line at a time.
 */
#include "packagesignature.h"

#include "nofollowfile.h"
#include "safefile.h"
#include "updateversion.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <sodium.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// These keep the header's sizes, used where libsodium is not included, equal to libsodium's own.
static_assert(PackageSignature::kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(PackageSignature::kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(PackageSignature::kSignatureBytes == crypto_sign_BYTES);

namespace PackageSignature {

namespace {

// The statement's first line; any change makes every existing signature fail to verify.
constexpr char kStatementTitle[] = "Korvan update package";
constexpr int kSha256HexDigits = 64;
// Hashing reads the package 1 MiB at a time, so its size never decides memory use.
constexpr qint64 kHashBlockBytes = 1024 * 1024;
// A version line and a signature line, with room to spare.
constexpr qint64 kMaxNoteBytes = 4096;

// Only lower case passes, as toHex() writes it; upper-case digits would make a different statement
// and never verify.
bool isLowerHexDigest(const QByteArray &digest)
{
    if (digest.size() != kSha256HexDigits)
        return false;
    for (const char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool sodiumReady()
{
    // sodium_init() is itself safe to call from several threads; 1 means an
    // earlier call did the work.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The bytes of base64 text, or nothing unless they are exactly size long.
QByteArray decoded(const QByteArray &base64, int size)
{
    // Surrounding white space is trimmed, and any character that is not base64 aborts decoding
    // rather than being skipped; a 32-byte key is 44 base64 characters.
    const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        base64.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok || result.decoded.size() != size)
        return QByteArray();
    return result.decoded;
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Creates path for writing and only that: an existing file or link is never
// followed or replaced. ownerOnly: mode 0600 from the first moment on.
bool createNewFile(QFile &file, bool ownerOnly)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(file.fileName());
    // O_CREAT with O_EXCL fails when anything, even a dangling link, stands at the name, and the
    // mode is given at creation rather than afterwards.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          ownerOnly ? S_IRUSR | S_IWUSR : 0644);
    if (fd < 0)
        return false;
    // The umask may only have removed bits; make the mode exact.
    if (ownerOnly && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return false;
    }
    // The QFile takes the descriptor over and closes it.
    return file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
#else
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return !ownerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

bool writeLine(const QString &path, const QByteArray &line, bool ownerOnly, QString *error)
{
    QFile file(path);
    if (!createNewFile(file, ownerOnly)) {
        setError(error, QStringLiteral("cannot create %1").arg(path));
        return false;
    }
    const QByteArray content = line + '\n';
    // A short write or failed flush leaves a partial key, so the file is closed and removed.
    if (file.write(content) != content.size() || !file.flush()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        file.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace

KeyPair generateKeyPair()
{
    if (!sodiumReady())
        return KeyPair();
    QByteArray publicKey(kPublicKeyBytes, '\0');
    QByteArray secretKey(kSecretKeyBytes, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
    // Base64 copies are taken before the raw secret bytes are wiped.
    KeyPair keys{publicKey.toBase64(), secretKey.toBase64()};
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    return keys;
}

QByteArray sign(const QByteArray &secretKeyBase64, const QByteArray &data)
{
    QByteArray secretKey = decoded(secretKeyBase64, kSecretKeyBytes);
    // An unusable key gives an empty result, never a signature made with a wrong key.
    if (secretKey.isEmpty() || !sodiumReady())
        return QByteArray();
    QByteArray signature(kSignatureBytes, '\0');
    // nullptr: the signature length is always crypto_sign_BYTES and is not needed.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytes(data),
                         static_cast<unsigned long long>(data.size()), bytes(secretKey));
    // The decoded secret is wiped before return.
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    return signature.toBase64();
}

bool verify(const QByteArray &publicKeyBase64, const QByteArray &signatureBase64, const QByteArray &data)
{
    const QByteArray publicKey = decoded(publicKeyBase64, kPublicKeyBytes);
    const QByteArray signature = decoded(signatureBase64, kSignatureBytes);
    if (publicKey.isEmpty() || signature.isEmpty() || !sodiumReady())
        return false;
    // libsodium returns 0 only for a valid signature; -1 otherwise.
    return crypto_sign_verify_detached(bytes(signature), bytes(data), static_cast<unsigned long long>(data.size()),
                                       bytes(publicKey))
           == 0;
}

// Control characters include "\n", so a value can never add or split a line of the statement.
bool isStatementValue(const QString &value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QByteArray packageStatement(const QString &app, const QString &version, const QByteArray &sha256Hex)
{
    if (!isStatementValue(app) || !isStatementValue(version) || !isLowerHexDigest(sha256Hex))
        return QByteArray();
    // An empty hash from sha256Hex fails isLowerHexDigest above, so a package that cannot be read
    // yields no statement.
    return QByteArray(kStatementTitle) + '\n' + "app: " + app.toUtf8() + '\n' + "version: " + version.toUtf8()
           + '\n' + "sha256: " + sha256Hex + '\n';
}

QByteArray sha256Hex(QIODevice *device)
{
    // A sequential device cannot seek back, so it could not be hashed from its start; rewinding
    // also lets a device already read be hashed whole.
    if (!device || !device->isOpen() || device->isSequential() || !device->seek(0))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(int(kHashBlockBytes), Qt::Uninitialized);
    for (;;) {
        const qint64 read = device->read(block.data(), kHashBlockBytes);
        if (read < 0)
            return QByteArray();
        if (read == 0)
            break;
        // read is at most kHashBlockBytes, so the cast to int cannot overflow.
        hash.addData(block.constData(), int(read));
    }
    // A short read before the end is an error, never the end of the package.
    if (!device->atEnd())
        return QByteArray();
    // 32 bytes give exactly 64 lower-case hex digits.
    return hash.result().toHex();
}

QByteArray signPackage(const QByteArray &secretKeyBase64, const QString &app, const QString &version,
                       QIODevice *package)
{
    const QByteArray statement = packageStatement(app, version, sha256Hex(package));
    // A failed hash or bad name leaves the statement empty, so nothing is signed.
    return statement.isEmpty() ? QByteArray() : sign(secretKeyBase64, statement);
}

Verdict checkPackage(const QByteArray &publicKeyBase64, const QByteArray &signatureBase64, const QString &app,
                     const QString &version, const QString &ownVersion, QIODevice *package)
{
    const QByteArray statement = packageStatement(app, version, sha256Hex(package));
    // The signature is checked first: NotNewer is only ever given for a signed package.
    if (statement.isEmpty() || !verify(publicKeyBase64, signatureBase64, statement))
        return Verdict::BadSignature;
    // Equal numbers also give NotNewer, so the installed version is never reinstalled.
    if (versionNumber(version) <= versionNumber(ownVersion))
        return Verdict::NotNewer;
    return Verdict::Accepted;
}

QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted:
        return QStringLiteral("accepted");
    case Verdict::BadSignature:
        return QStringLiteral("no valid signature for this application, version and content");
    case Verdict::NotNewer:
        return QStringLiteral("its version is not newer than the installed one");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QByteArray signatureNoteText(const SignatureNote &note)
{
    return note.version.toUtf8() + '\n' + note.signature + '\n';
}

bool parseSignatureNote(const QByteArray &text, SignatureNote *note)
{
    // A final "\n" leaves an empty last element: "2.1\nQUJD\n" splits into three, the last
    // dropped; "2.1\nQUJD\n\n" gives four and fails.
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() == 3 && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() != 2 || lines.at(0).isEmpty() || lines.at(1).isEmpty())
        return false;
    // note is written only once the text has passed, so a failed parse leaves it untouched.
    note->version = QString::fromUtf8(lines.at(0));
    note->signature = lines.at(1);
    return true;
}

bool readSignatureNote(const QString &path, SignatureNote *note)
{
    // Beside the package in temp/: a link there is never followed, and a
    // FIFO, which would hold the reader until someone writes to it, is no note.
    const int fd = SafeFile::open(AT_FDCWD, path, O_RDONLY);
    QFile file;
    // The descriptor is tested first, so QFile is never given -1.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    // One byte past the limit is asked for: 4097 bytes read means the note is too large.
    const QByteArray text = file.read(kMaxNoteBytes + 1);
    return text.size() <= kMaxNoteBytes && file.error() == QFileDevice::NoError && parseSignatureNote(text, note);
}

bool writeSignatureNote(const QString &path, const SignatureNote &note)
{
    return NoFollowFile::writeNew(path, signatureNoteText(note));
}

bool writeKeyPair(const KeyPair &keys, const QString &secretPath, const QString &publicPath, QString *error)
{
    if (keys.secretKey.isEmpty() || keys.publicKey.isEmpty()) {
        setError(error, QStringLiteral("no key pair"));
        return false;
    }
    // Both names are checked before either file is written, so a refusal leaves nothing behind.
    for (const QString &path : {secretPath, publicPath}) {
        // exists() follows links; a dangling link is refused by the creation.
        if (QFileInfo::exists(path)) {
            setError(error, QStringLiteral("%1 exists already; not replaced").arg(path));
            return false;
        }
    }
    // The secret file comes first, owner-only.
    if (!writeLine(secretPath, keys.secretKey, true, error))
        return false;
    if (!writeLine(publicPath, keys.publicKey, false, error)) {
        // If the public file fails, the secret file is removed so no half pair remains.
        QFile::remove(secretPath);
        return false;
    }
    return true;
}

QByteArray readKeyFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return QByteArray();
    }
    // trimmed() drops the "\n" writeLine added; an empty file gives an empty key, which decoded()
    // rejects.
    return file.readLine().trimmed();
}

} // namespace PackageSignature
