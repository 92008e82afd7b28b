#include "packagesignature.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

static_assert(PackageSignature::kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(PackageSignature::kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(PackageSignature::kSignatureBytes == crypto_sign_BYTES);

namespace PackageSignature {

namespace {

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

// Holds a file's bytes for as long as it lives: mapped, or read when the
// file cannot be mapped (an empty file, a pipe).
class FileBytes
{
public:
    explicit FileBytes(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            m_error = m_file.errorString();
            return;
        }
        const qint64 size = m_file.size();
        if (size > std::numeric_limits<int>::max()) {
            m_error = QStringLiteral("file too large");
            return;
        }
        if (size > 0) {
            if (uchar *mapped = m_file.map(0, size)) {
                m_data = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(size));
                m_ok = true;
                return;
            }
        }
        m_data = m_file.readAll();
        m_ok = m_file.error() == QFileDevice::NoError;
        if (!m_ok)
            m_error = m_file.errorString();
    }

    bool ok() const { return m_ok; }
    const QByteArray &data() const { return m_data; }
    QString error() const { return m_error; }

private:
    QFile m_file; // declared first: the mapping must outlive m_data's use
    QByteArray m_data;
    QString m_error;
    bool m_ok = false;
};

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
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          ownerOnly ? S_IRUSR | S_IWUSR : 0644);
    if (fd < 0)
        return false;
    // The umask may only have removed bits; make the mode exact.
    if (ownerOnly && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return false;
    }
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
    KeyPair keys{publicKey.toBase64(), secretKey.toBase64()};
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    return keys;
}

QByteArray sign(const QByteArray &secretKeyBase64, const QByteArray &data)
{
    QByteArray secretKey = decoded(secretKeyBase64, kSecretKeyBytes);
    if (secretKey.isEmpty() || !sodiumReady())
        return QByteArray();
    QByteArray signature(kSignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytes(data),
                         static_cast<unsigned long long>(data.size()), bytes(secretKey));
    sodium_memzero(secretKey.data(), size_t(secretKey.size()));
    return signature.toBase64();
}

bool verify(const QByteArray &publicKeyBase64, const QByteArray &signatureBase64, const QByteArray &data)
{
    const QByteArray publicKey = decoded(publicKeyBase64, kPublicKeyBytes);
    const QByteArray signature = decoded(signatureBase64, kSignatureBytes);
    if (publicKey.isEmpty() || signature.isEmpty() || !sodiumReady())
        return false;
    return crypto_sign_verify_detached(bytes(signature), bytes(data), static_cast<unsigned long long>(data.size()),
                                       bytes(publicKey))
           == 0;
}

QByteArray signFile(const QByteArray &secretKeyBase64, const QString &path, QString *error)
{
    const FileBytes file(path);
    if (!file.ok()) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.error()));
        return QByteArray();
    }
    const QByteArray signature = sign(secretKeyBase64, file.data());
    if (signature.isEmpty())
        setError(error, QStringLiteral("the secret key is not a base64 key of %1 bytes").arg(kSecretKeyBytes));
    return signature;
}

bool verifyFile(const QByteArray &publicKeyBase64, const QByteArray &signatureBase64, const QString &path)
{
    const FileBytes file(path);
    return file.ok() && verify(publicKeyBase64, signatureBase64, file.data());
}

bool writeKeyPair(const KeyPair &keys, const QString &secretPath, const QString &publicPath, QString *error)
{
    if (keys.secretKey.isEmpty() || keys.publicKey.isEmpty()) {
        setError(error, QStringLiteral("no key pair"));
        return false;
    }
    for (const QString &path : {secretPath, publicPath}) {
        // exists() follows links; a dangling link is refused by the creation.
        if (QFileInfo::exists(path)) {
            setError(error, QStringLiteral("%1 exists already; not replaced").arg(path));
            return false;
        }
    }
    if (!writeLine(secretPath, keys.secretKey, true, error))
        return false;
    if (!writeLine(publicPath, keys.publicKey, false, error)) {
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
    return file.readLine().trimmed();
}

} // namespace PackageSignature
