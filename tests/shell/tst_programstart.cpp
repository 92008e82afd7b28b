// What the program leaves for later when it starts: its window is up and its
// catalogue shown without TLS set up (the installation's own authorities,
// named in deploy.ini, are read by the first TLS connection), without the
// user database opened (it is read when somebody signs in), and without Qt's
// image plugins loaded (the program's pictures are PNG and read as such).
// The real program, started as a user starts it, looked at through the
// libraries it has mapped.
#include "madecertificates.h"
#include "programinstallation.h"
#include "qtsqlitemanager.h"
#include "startedprogram.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A start and a catalogue load on a loaded machine.
constexpr int kWaitMs = 60000;

// The program's installation (writeProgramInstallation, groups tab first)
// whose deploy.ini names an authority of its own (ca.pem beside it).
QString writeInstallation(const QString &root)
{
    const QString dir =
        writeProgramInstallation(root, QStringLiteral(KORVAN_BIN), QUrl(QStringLiteral("http://127.0.0.1:9/a")), true);
    const bool written = !dir.isEmpty() && writeTestFile(dir + QStringLiteral("deploy.ini"), "[Deployment]\nTrustedCaFile=ca.pem\n")
                         && makeTestAuthority(dir);
    return written ? dir : QString();
}

} // namespace

class TestProgramStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    QString m_dir;
    QByteArray m_maps; // the program's mapped files once its catalogue is shown
    Program m_program;

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_dir = writeInstallation(m_root.path());
        QVERIFY(!m_dir.isEmpty());
        m_program.start(m_dir + QStringLiteral("Korvan"), QStringList());
        QVERIFY(m_program.waitForStarted(kWaitMs));
        // Logged once the window is up and its start slot has read the
        // catalogue.
        QTRY_VERIFY_WITH_TIMEOUT(m_program.errorOutput().contains("catalogue loaded from 1 entries")
                                     || m_program.state() == QProcess::NotRunning,
                                 kWaitMs);
        QCOMPARE(m_program.state(), QProcess::Running);
        m_maps = readTestFile(QStringLiteral("/proc/%1/maps").arg(m_program.processId()));
        QVERIFY(m_maps.contains("libQt5Widgets"));
    }

    void leftForLater_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::newRow("TLS: OpenSSL") << QByteArray("/libssl.so");
        QTest::newRow("TLS: OpenSSL's crypto") << QByteArray("/libcrypto.so");
        QTest::newRow("user database: the SQL driver") << QByteArray("/libqsqlite.so");
        QTest::newRow("user database: SQLite") << QByteArray("/libsqlite3.so");
        QTest::newRow("image plugins") << QByteArray("/imageformats/");
    }
    void leftForLater()
    {
        QFETCH(QByteArray, library);
        QVERIFY2(!m_maps.contains(library), library.constData());
    }

    void userDatabaseNotMade()
    {
        QVERIFY(!QFileInfo::exists(m_dir + QLatin1String(kUserDatabaseFileName)));
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_programstart.moc"
