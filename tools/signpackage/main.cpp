// signpackage keygen SECRET_FILE PUBLIC_FILE
//     Makes an Ed25519 key pair. The secret file (mode 0600) stays with the
//     maker; the public file's line is the deployment value UpdatePublicKey.
//     Existing files are never replaced.
// signpackage sign SECRET_FILE PACKAGE
//     Prints the base64 signature of the package's bytes, the value the
//     update server sends in the header X-Package-Signature.
//
// Exit status: 0 done, 1 failed (the reason on standard error), 2 usage.

#include "packagesignature.h"

#include <QCoreApplication>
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
               "       signpackage sign SECRET_FILE PACKAGE\n",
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

int sign(const QString &secretPath, const QString &packagePath)
{
    QString error;
    const QByteArray secretKey = PackageSignature::readKeyFile(secretPath, &error);
    if (!error.isEmpty())
        return fail(error);
    const QByteArray signature = PackageSignature::signFile(secretKey, packagePath, &error);
    if (signature.isEmpty())
        return fail(error);
    std::printf("%s\n", signature.constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return usage();
    if (arguments.at(1) == QLatin1String("keygen"))
        return keygen(arguments.at(2), arguments.at(3));
    if (arguments.at(1) == QLatin1String("sign"))
        return sign(arguments.at(2), arguments.at(3));
    return usage();
}
