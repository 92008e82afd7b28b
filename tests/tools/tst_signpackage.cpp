// The signing tool as a program: key files, signatures the program accepts,
// and its refusals.

#include "packagesignature.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one run of the signing tool. exitCode stays -1 and both outputs stay empty when the
// tool did not end within the wait or ended abnormally, so such a run never matches an expected
// exit code of 0, 1 or 2.
struct Run
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Waits without a time limit (-1) and keeps standard output and standard error apart, because the
// tests check that a signature or nothing goes to standard output and every complaint goes to
// standard error.
Run runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(SIGNPACKAGE_BIN), arguments);
    Run run;
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    run.output = tool.readAllStandardOutput();
    run.errors = tool.readAllStandardError();
    return run;
}

} // namespace

// Drives the built signing tool as a separate process and checks its key files and signatures with
// PackageSignature::checkPackage, the check the program itself makes on a package.
class TestSignPackage : public QObject
{
    Q_OBJECT

private slots:
    void keygenAndSign();
    void refused_data();
    void refused();
};

void TestSignPackage::keygenAndSign()
{
    QTemporaryDir dir;
    // A blank in the key file's name, and Chinese characters and extra dots in the package's name
    // below, must reach the tool as single arguments and be opened as they stand.
    const QString secret = dir.filePath(QStringLiteral("maker secret.key"));
    const QString pub = dir.filePath(QStringLiteral("maker.pub"));
    const Run keygen = runTool({QStringLiteral("keygen"), secret, pub});
    QCOMPARE(keygen.exitCode, 0);
    QVERIFY(keygen.output.isEmpty());
    // Only the owner, who is the user running the test, may read and write the secret key; Qt
    // reports the owner and current-user flags together for one's own file, and no group or other
    // flag may be set.
    QCOMPARE(QFile(secret).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QByteArray publicLine = readTestFile(pub);
    QVERIFY(publicLine.endsWith('\n'));
    // The public file holds one base64 line ending in a newline; decoded, it is exactly as long as
    // a public key.
    QCOMPARE(QByteArray::fromBase64(publicLine.trimmed()).size(), PackageSignature::kPublicKeyBytes);

    const QString package = dir.filePath(QStringLiteral("更新 1.0.2.7.zip"));
    // Four bytes of a zip local header signature, then 100000 filler bytes: 100004 bytes in all.
    const QByteArray bytes = QByteArray("PK\x03\x04", 4) + QByteArray(100000, 'p');
    QVERIFY(writeTestFile(package, bytes));
    QFile opened(package);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    const QByteArray key = publicLine.trimmed();
    using V = PackageSignature::Verdict;
    // APP defaults to Korvan. The public file's line, as it goes into
    // deploy.ini, accepts exactly this package, for this application and
    // version.
    const Run sign = runTool({QStringLiteral("sign"), secret, package, QStringLiteral("1.0.2.7")});
    QCOMPARE(sign.exitCode, 0);
    QVERIFY(sign.output.endsWith('\n'));
    const QByteArray signature = sign.output.trimmed();
    QCOMPARE(PackageSignature::checkPackage(key, signature, "Korvan", "1.0.2.7", "1.0.2.6", &opened), V::Accepted);
    QCOMPARE(PackageSignature::checkPackage(key, signature, "Korvan", "1.0.2.8", "1.0.2.6", &opened),
             V::BadSignature);
    QCOMPARE(PackageSignature::checkPackage(key, signature, "Uninstall", "1.0.2.7", "1.0.2.6", &opened),
             V::BadSignature);
    QVERIFY(writeTestFile(dir.filePath(QStringLiteral("longer.zip")), bytes + 'x'));
    QFile longer(dir.filePath(QStringLiteral("longer.zip")));
    QVERIFY(longer.open(QIODevice::ReadOnly));
    QCOMPARE(PackageSignature::checkPackage(key, signature, "Korvan", "1.0.2.7", "1.0.2.6", &longer),
             V::BadSignature);

    // A fifth argument names the application, here with Chinese characters and a blank; the
    // signature is then accepted only under that name and version.
    const Run forApp = runTool({QStringLiteral("sign"), secret, package, QStringLiteral("2.0.0.0"),
                                QStringLiteral("科文 Tool")});
    QCOMPARE(forApp.exitCode, 0);
    QCOMPARE(PackageSignature::checkPackage(key, forApp.output.trimmed(), "科文 Tool", "2.0.0.0", "1.0.2.6", &opened),
             V::Accepted);

    // A second keygen never replaces the keys.
    const QByteArray secretBefore = readTestFile(secret);
    // The secret key file already exists, so the tool refuses with exit code 1, leaves the secret
    // untouched and does not write the new public file either.
    const Run again = runTool({QStringLiteral("keygen"), secret, dir.filePath(QStringLiteral("other.pub"))});
    QCOMPARE(again.exitCode, 1);
    QVERIFY(!again.errors.isEmpty());
    QCOMPARE(readTestFile(secret), secretBefore);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("other.pub"))));
}

// Exit code 2 is for wrong use (no command, unknown command, too few or too many arguments); 1 is
// for arguments of the right shape that still fail, such as missing files, the public key given as
// secret, a version holding a line break, an empty application name or a missing folder.
void TestSignPackage::refused_data()
{
    // %1 stands for the test's folder. Its "secret" holds a valid secret
    // key, "public" a public key, "package.zip" a package.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("no command") << QStringList() << 2;
    QTest::newRow("unknown command") << QStringList{"verify", "%1/public", "%1/package.zip"} << 2;
    QTest::newRow("keygen missing a file") << QStringList{"keygen", "%1/new.key"} << 2;
    QTest::newRow("sign without a version") << QStringList{"sign", "%1/secret", "%1/package.zip"} << 2;
    QTest::newRow("sign with an extra argument")
        << QStringList{"sign", "%1/secret", "%1/package.zip", "1.0.2.7", "Korvan", "x"} << 2;
    QTest::newRow("sign a missing package") << QStringList{"sign", "%1/secret", "%1/missing.zip", "1.0.2.7"} << 1;
    QTest::newRow("sign with a missing key file")
        << QStringList{"sign", "%1/none.key", "%1/package.zip", "1.0.2.7"} << 1;
    QTest::newRow("sign with the public key") << QStringList{"sign", "%1/public", "%1/package.zip", "1.0.2.7"} << 1;
    QTest::newRow("version over two lines")
        << QStringList{"sign", "%1/secret", "%1/package.zip", "1.0.2.7\nsha256: 0"} << 1;
    QTest::newRow("empty application name") << QStringList{"sign", "%1/secret", "%1/package.zip", "1.0.2.7", ""}
                                            << 1;
    QTest::newRow("keygen into a missing folder") << QStringList{"keygen", "%1/no/s.key", "%1/no/p.pub"} << 1;
}

void TestSignPackage::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    // The keys come from the library in this process, so these refusals do not depend on the
    // tool's own keygen working.
    const PackageSignature::KeyPair keys = PackageSignature::generateKeyPair();
    QVERIFY(writeTestFile(dir.filePath(QStringLiteral("secret")), keys.secretKey + '\n'));
    QVERIFY(writeTestFile(dir.filePath(QStringLiteral("public")), keys.publicKey + '\n'));
    QVERIFY(writeTestFile(dir.filePath(QStringLiteral("package.zip")), "PK"));
    // The folder's listing before the run; a refusal must leave it as it was, so for example
    // keygen into the missing folder no creates neither the folder nor a key.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Arguments without %1, such as versions and command names, come back from arg() unchanged.
    for (QString &argument : arguments)
        argument = argument.arg(dir.path());

    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // A refusal prints nothing on standard output, so nothing there can be taken for a signature.
    QVERIFY(run.output.isEmpty());
    QVERIFY(!run.errors.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

QTEST_GUILESS_MAIN(TestSignPackage)
#include "tst_signpackage.moc"
