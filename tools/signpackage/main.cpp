// signpackage keygen SECRET_FILE PUBLIC_FILE
//     Makes an Ed25519 key pair. The secret file (mode 0600) stays with the
//     maker; the public file's line is the deployment value UpdatePublicKey.
//     Existing files are never replaced.
// signpackage sign SECRET_FILE PACKAGE VERSION [APP]
//     Prints the base64 signature of the statement that PACKAGE is version
//     VERSION (as the update server offers it in verNum) of the application
//     APP (default Korvan): the value the update server sends in the header
//     X-Package-Signature. See PackageSignature::packageStatement.
//
// Exit status: 0 done, 1 failed (the reason on standard error), 2 usage.

#include "packagesignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextCodec>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "signpackage: %s\n", qPrintable(message));
    return 1;
}

int usage()
{
    std::fputs("usage: signpackage keygen SECRET_FILE PUBLIC_FILE\n"
               "       signpackage sign SECRET_FILE PACKAGE VERSION [APP]\n",
               stderr);
    return 2;
}

int keygen(const QString &secretPath, const QString &publicPath)
{
    const PackageSignature::KeyPair keys = PackageSignature::generateKeyPair();
    if (keys.secretKey.isEmpty())
        return fail(QStringLiteral("libsodium cannot start"));
    QString error;
    if (!PackageSignature::writeKeyPair(keys, secretPath, publicPath, &error))
        return fail(error);
    return 0;
}

constexpr char kDefaultApp[] = "Korvan";

int sign(const QString &secretPath, const QString &packagePath, const QString &version, const QString &app)
{
    QString error;
    const QByteArray secretKey = PackageSignature::readKeyFile(secretPath, &error);
    if (!error.isEmpty())
        return fail(error);
    if (!PackageSignature::isStatementValue(app) || !PackageSignature::isStatementValue(version))
        return fail(QStringLiteral("the version and the application name must be one line of text each"));
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(packagePath, package.errorString()));
    const QByteArray signature = PackageSignature::signPackage(secretKey, app, version, &package);
    if (signature.isEmpty())
        return fail(QStringLiteral("cannot sign %1: the package cannot be read to its end, or the secret key "
                                   "is not a base64 key of %2 bytes")
                        .arg(packagePath)
                        .arg(PackageSignature::kSecretKeyBytes));
    std::printf("%s\n", signature.constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);
    if (command == QLatin1String("keygen") && arguments.size() == 4)
        return keygen(arguments.at(2), arguments.at(3));
    if (command == QLatin1String("sign") && (arguments.size() == 5 || arguments.size() == 6))
        return sign(arguments.at(2), arguments.at(3), arguments.at(4),
                    arguments.value(5, QLatin1String(kDefaultApp)));
    return usage();
}
