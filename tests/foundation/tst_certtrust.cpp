// Which server certificates CertTrust accepts for a host: chains of an
// authority the process trusts (made with openssl for each row), whose
// subject alternative names hold the host. The common name is not read,
// whatever Qt's own check makes of it.
#include "certtrust.h"
#include "madecertificates.h"

#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>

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

        const QString dns = QStringLiteral("subjectAltName=DNS:");
        QTest::newRow("name") << "bbs.example.org" << dns + "bbs.example.org" << "bbs.example.org" << true << true;
        QTest::newRow("name in other case") << "x" << dns + "BBS.Example.org" << "bbs.example.org" << true << true;
        QTest::newRow("second name") << "x" << dns + "a.example.org,DNS:bbs.example.org" << "bbs.example.org"
                                     << true << true;
        QTest::newRow("address") << "x" << "subjectAltName=IP:127.0.0.1" << "127.0.0.1" << true << true;
        QTest::newRow("IPv6 address") << "x" << "subjectAltName=IP:::1" << "::1" << true << true;
        QTest::newRow("wildcard") << "x" << dns + "*.example.org" << "bbs.example.org" << true << true;
        QTest::newRow("authority not trusted") << "x" << dns + "bbs.example.org" << "bbs.example.org" << false
                                               << false;
        QTest::newRow("common name only") << "bbs.example.org" << "" << "bbs.example.org" << true << false;
        QTest::newRow("common name beside another name")
            << "bbs.example.org" << dns + "a.example.org" << "bbs.example.org" << true << false;
        QTest::newRow("other name") << "x" << dns + "a.example.org" << "bbs.example.org" << true << false;
        QTest::newRow("address as a name") << "x" << dns + "127.0.0.1" << "127.0.0.1" << true << false;
        QTest::newRow("other address") << "x" << "subjectAltName=IP:127.0.0.2" << "127.0.0.1" << true << false;
        QTest::newRow("wildcard without its label") << "x" << dns + "*.example.org" << "example.org" << true
                                                    << false;
        QTest::newRow("wildcard over two labels") << "x" << dns + "*.example.org" << "a.bbs.example.org" << true
                                                  << false;
        QTest::newRow("wildcard over a top-level domain") << "x" << dns + "*.org" << "example.org" << true << false;
    }
    void chainIsTrusted()
    {
        QFETCH(QString, commonName);
        QFETCH(QString, names);
        QFETCH(QString, host);
        QFETCH(bool, trustAuthority);
        QFETCH(bool, trusted);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeTestAuthority(dir.path()));
        QVERIFY(makeServerCertificate(dir.path(), commonName, names));
        if (trustAuthority)
            QCOMPARE(CertTrust::addTrustedCaFile(dir.filePath("ca.pem")), 1);
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(dir.filePath("chain.pem"));
        QCOMPARE(chain.size(), 2);
        QCOMPARE(CertTrust::chainIsTrusted(chain, host), trusted);
    }

    void emptyChain() { QVERIFY(!CertTrust::chainIsTrusted({}, QStringLiteral("localhost"))); }
};

QTEST_GUILESS_MAIN(TestCertTrust)
#include "tst_certtrust.moc"
