/*
 * Tests PackageSignature, which covers key pairs, signatures over raw bytes, the text statement
 * binding an application name, a version and a SHA-256 digest, checkPackage's verdict on a package
 * file, the two-line signature note kept beside a package, and writing key files. Every test
 * shares the two pairs from testkeys.h, made once per run. Rows built with sign() in a _data
 * function therefore use the same keys the test function checks against.
 */
#include "packagesignature.h"
#include "testfiles.h"
#include "testkeys.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The length is passed explicitly, so the embedded zero byte and the byte after it belong to the
// 30 bytes instead of ending the string at the zero.
const QByteArray kPackage = QByteArray("PK\x03\x04 a package of some bytes\x00\xff", 30);

// Flips the lowest bit of the byte at index at, so the result differs from the input in exactly
// that byte. data is taken by value, so the caller's array stays as it was; at must be a valid
// index.
QByteArray withOneByteChanged(QByteArray data, int at)
{
    data[at] = char(data.at(at) ^ 0x01);
    return data;
}

// Base64 text that decodes to exactly size bytes. The rows use it to build keys whose decoded
// length is one byte off, as in the 31- and 33-byte rows.
QByteArray base64OfLength(int size)
{
    return QByteArray(size, 'k').toBase64();
}

} // namespace

// Needed so Verdict can be a column type in checkPackage_data and be read back with QFETCH.
Q_DECLARE_METATYPE(PackageSignature::Verdict)

class TestPackageSignature : public QObject
{
    Q_OBJECT

private slots:
    void keyPair();
    void verify_data();
    void verify();
    void statement();
    void checkPackage_data();
    void checkPackage();
    void unreadablePackage();
    void signatureNote_data();
    void signatureNote();
    void noteThatIsNoFile_data();
    void noteThatIsNoFile();
    void unreadableSecretKey_data();
    void unreadableSecretKey();
    void keyFiles();
    void keyFilesNeverReplaced_data();
    void keyFilesNeverReplaced();
};

void TestPackageSignature::keyPair()
{
    const PackageSignature::KeyPair keys = makerKeys();
    // Keys and signatures are base64 text; the lengths that count are the decoded ones, checked
    // against the library's own constants.
    QCOMPARE(QByteArray::fromBase64(keys.publicKey).size(), PackageSignature::kPublicKeyBytes);
    QCOMPARE(QByteArray::fromBase64(keys.secretKey).size(), PackageSignature::kSecretKeyBytes);
    // Two calls to generateKeyPair give different pairs, so rows that use otherKeys test a
    // genuinely different key.
    QVERIFY(keys.publicKey != otherKeys().publicKey);
    const QByteArray signature = PackageSignature::sign(keys.secretKey, kPackage);
    QCOMPARE(QByteArray::fromBase64(signature).size(), PackageSignature::kSignatureBytes);
    // Ed25519 signs deterministically.
    QCOMPARE(PackageSignature::sign(keys.secretKey, kPackage), signature);
}

void TestPackageSignature::verify_data()
{
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("valid");

    const QByteArray key = makerKeys().publicKey;
    // One signature shared by most rows. Each refusal row changes exactly one of key, signature or
    // data compared with the accepted first row.
    const QByteArray signature = PackageSignature::sign(makerKeys().secretKey, kPackage);

    QTest::newRow("signed package") << key << signature << kPackage << true;
    // verify accepts spaces, tabs and line ends around both texts, so this still counts as valid.
    QTest::newRow("white space around key and signature")
        << " " + key + "\n" << "\t" + signature + "\r\n" << kPackage << true;
    // Signing and verifying work on an empty package too; this signature is made over an empty
    // array, not kPackage.
    QTest::newRow("empty package signed")
        << key << PackageSignature::sign(makerKeys().secretKey, QByteArray()) << QByteArray() << true;

    QTest::newRow("other key") << otherKeys().publicKey << signature << kPackage << false;
    QTest::newRow("signed by the other key")
        << key << PackageSignature::sign(otherKeys().secretKey, kPackage) << kPackage << false;
    QTest::newRow("first byte changed") << key << signature << withOneByteChanged(kPackage, 0) << false;
    QTest::newRow("last byte changed") << key << signature << withOneByteChanged(kPackage, kPackage.size() - 1)
                                       << false;
    QTest::newRow("one byte more") << key << signature << kPackage + '\0' << false;
    QTest::newRow("one byte less") << key << signature << kPackage.chopped(1) << false;
    // The bit is flipped in the decoded bytes and the result is re-encoded, so the base64 stays
    // well formed and only the signature bytes differ.
    QTest::newRow("signature changed")
        << key << withOneByteChanged(QByteArray::fromBase64(signature), 5).toBase64() << kPackage << false;
    QTest::newRow("no key") << QByteArray() << signature << kPackage << false;
    QTest::newRow("no signature") << key << QByteArray() << kPackage << false;
    QTest::newRow("key of 31 bytes") << base64OfLength(31) << signature << kPackage << false;
    QTest::newRow("key of 33 bytes") << base64OfLength(33) << signature << kPackage << false;
    QTest::newRow("secret key given as public key") << makerKeys().secretKey << signature << kPackage << false;
    QTest::newRow("signature of 63 bytes")
        << key << QByteArray::fromBase64(signature).chopped(1).toBase64() << kPackage << false;
    // Replaces the character at index 10 with *, which is outside the base64 alphabet; verify must
    // refuse the text rather than decode around the bad character.
    QTest::newRow("signature with a character outside base64")
        << key << QByteArray(signature).replace(10, 1, "*") << kPackage << false;
}

void TestPackageSignature::verify()
{
    QFETCH(QByteArray, publicKey);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, data);
    QFETCH(bool, valid);
    QCOMPARE(PackageSignature::verify(publicKey, signature, data), valid);
}

void TestPackageSignature::statement()
{
    // The statement takes the digest as lowercase hex, as toHex gives it: 64 characters for
    // SHA-256.
    const QByteArray digest = QCryptographicHash::hash(kPackage, QCryptographicHash::Sha256).toHex();
    // The exact bytes of a statement: a fixed first line, then app, version and sha256 lines, each
    // ended by a newline.
    QCOMPARE(PackageSignature::packageStatement(QStringLiteral("Korvan"), QStringLiteral("1.0.2.7"), digest),
             "Korvan update package\napp: Korvan\nversion: 1.0.2.7\nsha256: " + digest + '\n');
    // A non-ASCII application name goes into the statement as UTF-8.
    QCOMPARE(PackageSignature::packageStatement(QStringLiteral("科文"), QStringLiteral("2.0"), digest),
             QStringLiteral("Korvan update package\napp: 科文\nversion: 2.0\nsha256: %1\n")
                 .arg(QLatin1String(digest))
                 .toUtf8());
    // Nothing a line could be smuggled into, and only a real digest.
    const QStringList unusable{QString(), QStringLiteral("1.0.2.7\nsha256: 00"), QStringLiteral("1.0\r")};
    // Each unusable value is tried once as version and once as application name: an empty value,
    // one with a newline followed by its own sha256 line, and one ending in a carriage return.
    for (const QString &value : unusable) {
        QVERIFY(PackageSignature::packageStatement(QStringLiteral("Korvan"), value, digest).isEmpty());
        QVERIFY(PackageSignature::packageStatement(value, QStringLiteral("1.0.2.7"), digest).isEmpty());
    }
    // Uppercase hex and 63 of the 64 characters are both refused, so only the exact form toHex
    // produces is accepted.
    QVERIFY(PackageSignature::packageStatement(QStringLiteral("Korvan"), QStringLiteral("1.0.2.7"), digest.toUpper())
                .isEmpty());
    QVERIFY(PackageSignature::packageStatement(QStringLiteral("Korvan"), QStringLiteral("1.0.2.7"), digest.left(63))
                .isEmpty());
}

void TestPackageSignature::checkPackage_data()
{
    // The maker signs kPackage for signedApp under signedVersion; the
    // installation checks it for app, offered as version, over its bytes.
    QTest::addColumn<QString>("signedApp");
    QTest::addColumn<QString>("signedVersion");
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("changed"); // one byte of the package changed after signing
    QTest::addColumn<bool>("otherKey");
    QTest::addColumn<PackageSignature::Verdict>("verdict");
    using V = PackageSignature::Verdict;
    QTest::newRow("newer version, this application")
        << "Korvan" << "1.0.2.7" << "Korvan" << "1.0.2.7" << false << false << V::Accepted;
    QTest::newRow("replayed older signature offered as newer")
        << "Korvan" << "1.0.2.5" << "Korvan" << "9.9.9.9" << false << false << V::BadSignature;
    QTest::newRow("statement for another application")
        << "Uninstall" << "1.0.2.7" << "Korvan" << "1.0.2.7" << false << false << V::BadSignature;
    QTest::newRow("signed, but as old as the running version")
        << "Korvan" << "1.0.2.6" << "Korvan" << "1.0.2.6" << false << false << V::NotNewer;
    QTest::newRow("signed, but older") << "Korvan" << "1.0.1.9" << "Korvan" << "1.0.1.9" << false << false
                                       << V::NotNewer;
    QTest::newRow("one byte changed") << "Korvan" << "1.0.2.7" << "Korvan" << "1.0.2.7" << true << false
                                      << V::BadSignature;
    QTest::newRow("signed by another key") << "Korvan" << "1.0.2.7" << "Korvan" << "1.0.2.7" << false << true
                                           << V::BadSignature;
}

void TestPackageSignature::checkPackage()
{
    QFETCH(QString, signedApp);
    QFETCH(QString, signedVersion);
    QFETCH(QString, app);
    QFETCH(QString, version);
    QFETCH(bool, changed);
    QFETCH(bool, otherKey);
    QFETCH(PackageSignature::Verdict, verdict);

    // signPackage reads from a device. This buffer holds the original bytes, while the file
    // written below may have one byte changed after signing.
    QBuffer original;
    original.setData(kPackage);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // In the otherKey rows the package is signed with the other pair's secret key but still
    // checked against the maker's public key below.
    const auto &keys = otherKey ? otherKeys() : makerKeys();
    const QByteArray signature = PackageSignature::signPackage(keys.secretKey, signedApp, signedVersion, &original);
    QVERIFY(!signature.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("更新 包.zip"));
    // Byte 10 is changed only in the file on disk, so its digest no longer matches the statement
    // that was signed.
    QVERIFY(writeTestFile(path, changed ? withOneByteChanged(kPackage, 10) : kPackage));
    QFile package(path);
    QVERIFY(package.open(QIODevice::ReadOnly));
    // Read from the start, wherever the file stood.
    QVERIFY(package.seek(5));
    QCOMPARE(PackageSignature::checkPackage(makerKeys().publicKey, signature, app, version, QStringLiteral("1.0.2.6"),
                                            &package),
             verdict);
    // Without a key nothing is accepted.
    QCOMPARE(PackageSignature::checkPackage(QByteArray(), signature, app, version, QStringLiteral("1.0.2.6"),
                                            &package),
             PackageSignature::Verdict::BadSignature);
}

void TestPackageSignature::unreadablePackage()
{
    // A path that does not exist. Both hashing and signing return empty rather than a digest or
    // signature of no bytes.
    QFile closed(QStringLiteral("/nonexistent/package.zip"));
    QVERIFY(PackageSignature::sha256Hex(&closed).isEmpty());
    QVERIFY(PackageSignature::signPackage(makerKeys().secretKey, QStringLiteral("Korvan"), QStringLiteral("1.0.2.7"),
                                          &closed)
                .isEmpty());
    QTemporaryDir dir;
    // A folder opened as a file also yields no digest.
    QFile folder(dir.path());
    QVERIFY(PackageSignature::sha256Hex(&folder).isEmpty());
    // An empty package is bytes too.
    QBuffer empty;
    QVERIFY(empty.open(QIODevice::ReadOnly));
    // A readable empty device gives the real SHA-256 of zero bytes, so an empty result always
    // means a read failure, never an empty package.
    QCOMPARE(PackageSignature::sha256Hex(&empty), QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex());
}

void TestPackageSignature::signatureNote_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // A note is exactly a version line and a signature line; the newline after the last line is
    // optional.
    QTest::newRow("two lines") << QByteArray("1.0.2.7\nc2lnbmF0dXJl\n") << true;
    QTest::newRow("last line end missing") << QByteArray("1.0.2.7\nc2lnbmF0dXJl") << true;
    QTest::newRow("signature only") << QByteArray("c2lnbmF0dXJl\n") << false;
    QTest::newRow("empty version") << QByteArray("\nc2lnbmF0dXJl\n") << false;
    // A third line makes the whole note invalid instead of being ignored.
    QTest::newRow("a third line") << QByteArray("1.0.2.7\nc2lnbmF0dXJl\nmore\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestPackageSignature::signatureNote()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    PackageSignature::SignatureNote note;
    QCOMPARE(PackageSignature::parseSignatureNote(text, &note), valid);
    if (!valid)
        return;
    QCOMPARE(note.version, QStringLiteral("1.0.2.7"));
    QCOMPARE(note.signature, QByteArray("c2lnbmF0dXJl"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("包.zip.sig"));
    // Write and read round-trip a UTF-8 version containing a space. The file holds the two lines,
    // each ended by a newline.
    QVERIFY(PackageSignature::writeSignatureNote(path, {QStringLiteral("版本 2"), "c2ln"}));
    QCOMPARE(readTestFile(path), QStringLiteral("版本 2\nc2ln\n").toUtf8());
    PackageSignature::SignatureNote read;
    QVERIFY(PackageSignature::readSignatureNote(path, &read));
    QCOMPARE(read.version, QStringLiteral("版本 2"));
    // Still two lines, but the second has 5000 characters; readSignatureNote refuses it when
    // reading.
    QVERIFY(writeTestFile(path, "1.0.2.7\n" + QByteArray(5000, 'A') + '\n'));
    QVERIFY(!PackageSignature::readSignatureNote(path, &read));
    QVERIFY(!PackageSignature::readSignatureNote(dir.filePath(QStringLiteral("none.sig")), &read));
}

// The note lies in temp/: a link there is not followed, even to a good
// note, and a FIFO is refused at once instead of holding the reader.
void TestPackageSignature::noteThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a good note") << QStringLiteral("link");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestPackageSignature::noteThatIsNoFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.sig"));
    QVERIFY(PackageSignature::writeSignatureNote(good, {QStringLiteral("1.0.2.7"), "c2ln"}));
    const QString path = dir.filePath(QStringLiteral("update.zip.sig"));
    // Each kind puts something other than a regular file at the note's path. The link points at a
    // note written just above, so it fails only because the link is not followed.
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(good, path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
    PackageSignature::SignatureNote note;
    // A blocking open of the FIFO would wait for a writer that never comes, so in that case the
    // test would hang instead of failing.
    QVERIFY(!PackageSignature::readSignatureNote(path, &note));
}

void TestPackageSignature::unreadableSecretKey_data()
{
    QTest::addColumn<QByteArray>("secretKey");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("public key") << makerKeys().publicKey;
    QTest::newRow("63 bytes") << base64OfLength(63);
    QTest::newRow("not base64") << QByteArray("not a key at all!");
}

void TestPackageSignature::unreadableSecretKey()
{
    QFETCH(QByteArray, secretKey);
    // For every row sign returns an empty array rather than a signature made with an unusable key.
    QVERIFY(PackageSignature::sign(secretKey, kPackage).isEmpty());
}

void TestPackageSignature::keyFiles()
{
    QTemporaryDir dir;
    const QString secretPath = dir.filePath(QStringLiteral("secret key"));
    const QString publicPath = dir.filePath(QStringLiteral("public key"));
    // Even with nothing masked, the secret file is the owner's alone.
    const mode_t oldMask = ::umask(0);
    QString error;
    const bool written = PackageSignature::writeKeyPair(makerKeys(), secretPath, publicPath, &error);
    ::umask(oldMask);
    QVERIFY2(written, qPrintable(error));

    // QFile also reports the owner bits as User bits when the running user owns the file, hence
    // four flags meaning read and write by the owner only.
    QCOMPARE(QFile(secretPath).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Each key file holds the base64 text plus one newline, and readKeyFile returns the text
    // without it.
    QCOMPARE(readTestFile(secretPath), makerKeys().secretKey + '\n');
    QCOMPARE(readTestFile(publicPath), makerKeys().publicKey + '\n');
    QCOMPARE(PackageSignature::readKeyFile(secretPath, &error), makerKeys().secretKey);
    QCOMPARE(PackageSignature::readKeyFile(publicPath, &error), makerKeys().publicKey);

    // Cleared first, so the check below shows that this call set the error.
    error.clear();
    QVERIFY(PackageSignature::readKeyFile(dir.filePath(QStringLiteral("none")), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestPackageSignature::keyFilesNeverReplaced_data()
{
    // What lies at the secret and the public path before: "" nothing, "file"
    // a file, "link" a link to a file that does not exist yet.
    QTest::addColumn<QString>("atSecret");
    QTest::addColumn<QString>("atPublic");
    // Each row puts something at only one of the two paths. writeKeyPair must refuse without first
    // writing the other path, or the listing check below would find a new file.
    QTest::newRow("secret file exists") << "file" << "";
    QTest::newRow("public file exists") << "" << "file";
    QTest::newRow("dangling link at the secret path") << "link" << "";
    QTest::newRow("dangling link at the public path") << "" << "link";
}

void TestPackageSignature::keyFilesNeverReplaced()
{
    QFETCH(QString, atSecret);
    QFETCH(QString, atPublic);
    QTemporaryDir dir;
    const QString secretPath = dir.filePath(QStringLiteral("secret"));
    const QString publicPath = dir.filePath(QStringLiteral("public"));
    const QString linkTarget = dir.filePath(QStringLiteral("target"));
    // Prepares both paths the same way: a file holding old, a link to the not-yet-existing target,
    // or nothing.
    for (const auto &[what, path] : {std::pair{atSecret, secretPath}, std::pair{atPublic, publicPath}}) {
        if (what == QLatin1String("file"))
            QVERIFY(writeTestFile(path, "old\n"));
        else if (what == QLatin1String("link"))
            QVERIFY(QFile::link(linkTarget, path));
    }
    // The same filters are used before and after, so any entry writeKeyPair adds or removes shows
    // up as a difference.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    QString error;
    QVERIFY(!PackageSignature::writeKeyPair(makerKeys(), secretPath, publicPath, &error));
    QVERIFY(!error.isEmpty());
    // Nothing made, nothing replaced, no link followed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    // Writing through the dangling link would have created target, so its absence shows the link
    // was not followed.
    QVERIFY(!QFileInfo::exists(linkTarget));
    for (const auto &[what, path] : {std::pair{atSecret, secretPath}, std::pair{atPublic, publicPath}}) {
        // An existing file keeps its old content.
        if (what == QLatin1String("file"))
            QCOMPARE(readTestFile(path), QByteArray("old\n"));
    }
}

QTEST_GUILESS_MAIN(TestPackageSignature)
#include "tst_packagesignature.moc"
