#include "packagesignature.h"
#include "testfiles.h"
#include "testkeys.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QByteArray kPackage = QByteArray("PK\x03\x04 a package of some bytes\x00\xff", 30);

QByteArray withOneByteChanged(QByteArray data, int at)
{
    data[at] = char(data.at(at) ^ 0x01);
    return data;
}

QByteArray base64OfLength(int size)
{
    return QByteArray(size, 'k').toBase64();
}

} // namespace

class TestPackageSignature : public QObject
{
    Q_OBJECT

private slots:
    void keyPair();
    void verify_data();
    void verify();
    void files();
    void unreadableSecretKey_data();
    void unreadableSecretKey();
    void keyFiles();
    void keyFilesNeverReplaced_data();
    void keyFilesNeverReplaced();
};

void TestPackageSignature::keyPair()
{
    const PackageSignature::KeyPair keys = makerKeys();
    QCOMPARE(QByteArray::fromBase64(keys.publicKey).size(), PackageSignature::kPublicKeyBytes);
    QCOMPARE(QByteArray::fromBase64(keys.secretKey).size(), PackageSignature::kSecretKeyBytes);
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
    const QByteArray signature = PackageSignature::sign(makerKeys().secretKey, kPackage);

    QTest::newRow("signed package") << key << signature << kPackage << true;
    QTest::newRow("white space around key and signature")
        << " " + key + "\n" << "\t" + signature + "\r\n" << kPackage << true;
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
    QTest::newRow("signature changed")
        << key << withOneByteChanged(QByteArray::fromBase64(signature), 5).toBase64() << kPackage << false;
    QTest::newRow("no key") << QByteArray() << signature << kPackage << false;
    QTest::newRow("no signature") << key << QByteArray() << kPackage << false;
    QTest::newRow("key of 31 bytes") << base64OfLength(31) << signature << kPackage << false;
    QTest::newRow("key of 33 bytes") << base64OfLength(33) << signature << kPackage << false;
    QTest::newRow("secret key given as public key") << makerKeys().secretKey << signature << kPackage << false;
    QTest::newRow("signature of 63 bytes")
        << key << QByteArray::fromBase64(signature).chopped(1).toBase64() << kPackage << false;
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

void TestPackageSignature::files()
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("更新 包.zip"));
    QVERIFY(writeTestFile(package, kPackage));

    QString error;
    const QByteArray signature = PackageSignature::signFile(makerKeys().secretKey, package, &error);
    QVERIFY2(!signature.isEmpty(), qPrintable(error));
    QCOMPARE(signature, PackageSignature::sign(makerKeys().secretKey, kPackage));
    QVERIFY(PackageSignature::verifyFile(makerKeys().publicKey, signature, package));
    QVERIFY(!PackageSignature::verifyFile(otherKeys().publicKey, signature, package));

    // An empty file is bytes too: signed and verified like any other.
    const QString empty = dir.filePath(QStringLiteral("empty.zip"));
    QVERIFY(writeTestFile(empty, QByteArray()));
    const QByteArray emptySignature = PackageSignature::signFile(makerKeys().secretKey, empty);
    QVERIFY(PackageSignature::verifyFile(makerKeys().publicKey, emptySignature, empty));
    QVERIFY(!PackageSignature::verifyFile(makerKeys().publicKey, signature, empty));

    const QString missing = dir.filePath(QStringLiteral("missing.zip"));
    QVERIFY(!PackageSignature::verifyFile(makerKeys().publicKey, signature, missing));
    QVERIFY(PackageSignature::signFile(makerKeys().secretKey, missing, &error).isEmpty());
    QVERIFY(error.contains(missing));
    QVERIFY(!PackageSignature::verifyFile(makerKeys().publicKey, signature, dir.path()));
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

    QCOMPARE(QFile(secretPath).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(readTestFile(secretPath), makerKeys().secretKey + '\n');
    QCOMPARE(readTestFile(publicPath), makerKeys().publicKey + '\n');
    QCOMPARE(PackageSignature::readKeyFile(secretPath, &error), makerKeys().secretKey);
    QCOMPARE(PackageSignature::readKeyFile(publicPath, &error), makerKeys().publicKey);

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
    for (const auto &[what, path] : {std::pair{atSecret, secretPath}, std::pair{atPublic, publicPath}}) {
        if (what == QLatin1String("file"))
            QVERIFY(writeTestFile(path, "old\n"));
        else if (what == QLatin1String("link"))
            QVERIFY(QFile::link(linkTarget, path));
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    QString error;
    QVERIFY(!PackageSignature::writeKeyPair(makerKeys(), secretPath, publicPath, &error));
    QVERIFY(!error.isEmpty());
    // Nothing made, nothing replaced, no link followed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFileInfo::exists(linkTarget));
    for (const auto &[what, path] : {std::pair{atSecret, secretPath}, std::pair{atPublic, publicPath}}) {
        if (what == QLatin1String("file"))
            QCOMPARE(readTestFile(path), QByteArray("old\n"));
    }
}

QTEST_GUILESS_MAIN(TestPackageSignature)
#include "tst_packagesignature.moc"
