#pragma once

#include "testfiles.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Certificates made with openssl for one test, in a folder of the test's:
//
//     QVERIFY(makeTestAuthority(dir));              // dir/ca.pem, dir/ca.key
//     QVERIFY(makeServerCertificate(dir, "localhost", "subjectAltName=DNS:localhost"));
//     // dir/server.pem, dir/server.key, dir/chain.pem (server, then authority)
//
// A test trusts the authority with CertTrust::addTrustedCaFile(dir + "/ca.pem")
// and serves the chain with the stand-in's --cert dir/chain.pem --key dir/server.key.

// Runs openssl with arguments in dir; false, with its output logged, when it
// fails.
inline bool runOpenssl(const QString &dir, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (program.isEmpty()) {
        qWarning("openssl is needed to make certificates");
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    qWarning("openssl %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), process.readAll().constData());
    return false;
}

// The key the certificates are made with: P-256, quick to make.
inline QStringList newTestKey()
{
    return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
}

// A self-signed authority of the test's own, valid for two days.
inline bool makeTestAuthority(const QString &dir)
{
    return runOpenssl(dir, QStringList{"req", "-x509"} + newTestKey()
                               + QStringList{"-days", "2", "-subj", "/CN=Korvan test authority", "-keyout", "ca.key",
                                             "-out", "ca.pem"});
}

// A server certificate for commonName signed by the authority of dir, with
// names (extension lines such as "subjectAltName=DNS:localhost", or none)
// beside the usual server extensions. usage is its extended key usage
// ("serverAuth", "clientAuth,serverAuth"; none when empty).
inline bool makeServerCertificate(const QString &dir, const QString &commonName, const QString &names,
                                  const QString &usage = QStringLiteral("serverAuth"))
{
    if (!runOpenssl(dir, QStringList{"req", "-new"} + newTestKey()
                             + QStringList{"-subj", "/CN=" + commonName, "-keyout", "server.key", "-out", "server.csr"}))
        return false;
    QByteArray extensions = "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n";
    if (!usage.isEmpty())
        extensions += "extendedKeyUsage=" + usage.toUtf8() + '\n';
    if (!names.isEmpty())
        extensions += names.toUtf8() + '\n';
    if (!writeTestFile(dir + "/server.ext", extensions)
        || !runOpenssl(dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                             "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.pem"}))
        return false;
    return writeTestFile(dir + "/chain.pem", readTestFile(dir + "/server.pem") + readTestFile(dir + "/ca.pem"));
}
