// Which server certificates CertTrust accepts for a host: chains of an
// authority the process trusts (made with openssl for each row), whose
// subject alternative names hold the host and that may serve TLS. The common
// name is not read, whatever Qt's own check makes of it.
#include "certtrust.h"
#include "deployment.h"
#include "madecertificates.h"

#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

// Each row builds an authority and a server certificate with openssl in a new directory and asks
// CertTrust whether the chain serves the host.
class TestCertTrust : public QObject
{
    Q_OBJECT
private slots:
    void chainIsTrusted_data()
    {
        QTest::addColumn<QString>("commonName");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("trustAuthority");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("usage"); // the extended key usage; none when empty

        // The names column is an openssl extension line; an empty one gives a certificate without
        // subject alternative names.
        const QString dns = QStringLiteral("subjectAltName=DNS:");
        const QString server = QStringLiteral("serverAuth");
        QTest::newRow("name") << "bbs.example.org" << dns + "bbs.example.org" << "bbs.example.org" << true << true << server;
        // Names match without regard to case.
        QTest::newRow("name in other case") << "x" << dns + "BBS.Example.org" << "bbs.example.org" << true << true << server;
        QTest::newRow("second name") << "x" << dns + "a.example.org,DNS:bbs.example.org" << "bbs.example.org"
                                     << true << true << server;
        // IP entries are matched against addresses, for IPv4 and IPv6 alike.
        QTest::newRow("address") << "x" << "subjectAltName=IP:127.0.0.1" << "127.0.0.1" << true << true << server;
        QTest::newRow("IPv6 address") << "x" << "subjectAltName=IP:::1" << "::1" << true << true << server;
        QTest::newRow("wildcard") << "x" << dns + "*.example.org" << "bbs.example.org" << true << true << server;
        QTest::newRow("authority not trusted") << "x" << dns + "bbs.example.org" << "bbs.example.org" << false
                                               << false << server;
        // Rejected although the common name equals the host, since only the subject alternative
        // names are read.
        QTest::newRow("common name only") << "bbs.example.org" << "" << "bbs.example.org" << true << false << server;
        QTest::newRow("common name beside another name")
            << "bbs.example.org" << dns + "a.example.org" << "bbs.example.org" << true << false << server;
        QTest::newRow("other name") << "x" << dns + "a.example.org" << "bbs.example.org" << true << false << server;
        // A DNS entry that spells an address does not vouch for that address as a host.
        QTest::newRow("address as a name") << "x" << dns + "127.0.0.1" << "127.0.0.1" << true << false << server;
        QTest::newRow("other address") << "x" << "subjectAltName=IP:127.0.0.2" << "127.0.0.1" << true << false << server;
        // A wildcard covers exactly one label: not none, not two, and not a label beside a
        // top-level domain.
        QTest::newRow("wildcard without its label") << "x" << dns + "*.example.org" << "example.org" << true
                                                    << false << server;
        QTest::newRow("wildcard over two labels") << "x" << dns + "*.example.org" << "a.bbs.example.org" << true
                                                  << false << server;
        QTest::newRow("wildcard over a top-level domain") << "x" << dns + "*.org" << "example.org" << true << false << server;
        // What the certificate may be used for: a client's certificate from
        // a trusted authority serves no site.
        const QString name = dns + "bbs.example.org";
        // With no extended key usage the certificate is not restricted, so it serves a site.
        QTest::newRow("no extended key usage") << "x" << name << "bbs.example.org" << true << true << "";
        QTest::newRow("server and client authentication")
            << "x" << name << "bbs.example.org" << true << true << "clientAuth,serverAuth";
        // A certificate only for clients is rejected even from a trusted authority with the right
        // name.
        QTest::newRow("client authentication only")
            << "x" << name << "bbs.example.org" << true << false << "clientAuth";
        QTest::newRow("code signing only") << "x" << name << "bbs.example.org" << true << false << "codeSigning";
    }
    void chainIsTrusted()
    {
        QFETCH(QString, commonName);
        QFETCH(QString, names);
        QFETCH(QString, host);
        QFETCH(bool, trustAuthority);
        QFETCH(bool, trusted);
        QFETCH(QString, usage);

        // Each row gets its own directory, from which ca.pem and chain.pem are read below.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeTestAuthority(dir.path()));
        QVERIFY(makeServerCertificate(dir.path(), commonName, names, usage));
        // addTrustedCaFile returns how many certificates it took from the file, one authority
        // here.
        if (trustAuthority)
            QCOMPARE(CertTrust::addTrustedCaFile(dir.filePath("ca.pem")), 1);
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(dir.filePath("chain.pem"));
        // The chain holds the server's certificate and the authority's; installationAuthority
        // counts the last one as the authority.
        QCOMPARE(chain.size(), 2);
        QCOMPARE(CertTrust::chainIsTrusted(chain, host), trusted);
    }

    // An empty chain must be rejected, whatever the host.
    void emptyChain() { QVERIFY(!CertTrust::chainIsTrusted({}, QStringLiteral("localhost"))); }

    // The installation's file (TrustedCaFile, here relative to it) is only
    // named at start; the first check that needs it reads it, once.
    void installationAuthority()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeTestAuthority(dir.path()));
        QVERIFY(makeServerCertificate(dir.path(), "x", "subjectAltName=DNS:bbs.example.org"));
        // The installation directory; TrustedCaFile in its deploy file is relative to it, so the
        // authority is copied to authorities/own.pem beneath it.
        const QString install = dir.filePath("install/");
        QVERIFY(writeTestFile(install + "authorities/own.pem", readTestFile(dir.filePath("ca.pem"))));
        QVERIFY(writeTestFile(install + kDeploymentFileName, "[Deployment]\nTrustedCaFile=authorities/own.pem\n"));
        loadDeployment(install + kDeploymentFileName);
        CertTrust::trustDeploymentAuthorities(install);

        const QList<QSslCertificate> chain = QSslCertificate::fromPath(dir.filePath("chain.pem"));
        // Two checks in a row: the authority must be added by the first and not again by the
        // second, so it appears once among the added authorities.
        QVERIFY(CertTrust::chainIsTrusted(chain, "bbs.example.org"));
        QVERIFY(CertTrust::chainIsTrusted(chain, "bbs.example.org"));
        QCOMPARE(CertTrust::addedAuthorities().count(chain.last()), 1);
    }
};

QTEST_GUILESS_MAIN(TestCertTrust)
#include "tst_certtrust.moc"
