// Whom the forum sign-in trusts after a start like the program's: the
// installation's own authority (deploy.ini's TrustedCaFile) is only named at
// start (CertTrust::trustDeploymentAuthorities), and the first request of the
// process must trust it beside the system's authorities; an authority of
// neither stays refused. The system's authorities are a folder of this
// test's own (PrivateSystemStore) holding one authority it made, so a
// stand-in can serve a chain that ends in a "system" authority. The slots run
// in the order written: the first one makes the process's first connection.
#include "accountsinstallation.h"
#include "certtrust.h"
#include "privatesystemstore.h"
#include "qtlogindialog.h"
#include "standinforum.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using namespace StandinForum;

namespace {
constexpr int kWaitMs = 30000;
}

class TestSignInTrust : public QObject
{
    Q_OBJECT
public:
    explicit TestSignInTrust(bool privateStore)
        : m_privateStore(privateStore)
    {
    }

private:
    const bool m_privateStore;
    QTemporaryDir m_dir;
    std::unique_ptr<StandinProcess> m_installationServer; // its authority is the installation's
    std::unique_ptr<StandinProcess> m_systemServer;       // its chain ends in a "system" authority
    std::unique_ptr<StandinProcess> m_unknownServer;      // its authority is trusted by nobody
    std::unique_ptr<AccountsInstallation> m_install;

    std::unique_ptr<StandinProcess> startServer(const QStringList &options)
    {
        auto server = std::make_unique<StandinProcess>(QStringList{"--users", m_dir.filePath("users.tsv")} + options);
        if (!server->start()) {
            qWarning() << server->error();
            return nullptr;
        }
        return server;
    }

    // Signs amy in through the dialog against server: true when the dialog
    // reports her signed in; false when her request ends without reaching
    // the server's log.
    bool signsIn(const StandinProcess &server)
    {
        m_install->setForumHost(server.hostAndPort());
        // A dialog that fills in no remembered user.
        m_install->setSetting(kKeyAutoLogin, false);
        m_install->clearUsers();
        g_isLoggedIn = false;
        const qint64 mark = logMark(server);
        QtLoginDialog dialog;
        dialog.show();
        QSignalSpy results(&dialog, &QtLoginDialog::signalLoginResult);
        const QList<QLineEdit *> fields = dialog.findChildren<QLineEdit *>();
        fields.value(0)->setText(kAmy.nameText());
        QTest::keyClicks(fields.value(1), kAmy.passwordText());
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("登  录"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        if (!dialog.requestInFlight())
            return false;
        if (!QTest::qWaitFor([&] { return !dialog.requestInFlight(); }, kWaitMs))
            return false;
        if (signInRequests(server, mark).isEmpty())
            return false;
        return results.wait(kWaitMs) && g_isLoggedIn;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(!writeUsers(m_dir).isEmpty());
        m_installationServer = startServer({});
        QVERIFY(m_installationServer);
        m_unknownServer = startServer({});
        QVERIFY(m_unknownServer);
        if (m_privateStore) {
            const QString system = m_dir.filePath("system");
            QVERIFY(QDir().mkpath(system));
            QVERIFY(makeTestAuthority(system));
            QVERIFY(makeServerCertificate(system, "127.0.0.1", "subjectAltName=IP:127.0.0.1"));
            QVERIFY(PrivateSystemStore::addAuthority(system + "/ca.pem"));
            m_systemServer = startServer({"--cert", system + "/chain.pem", "--key", system + "/server.key"});
            QVERIFY(m_systemServer);
        }

        // The program's start: the environment with the installation's
        // deploy.ini, then its authorities named.
        m_install = std::make_unique<AccountsInstallation>(m_installationServer->hostAndPort());
        QVERIFY(writeTestFile(g_appDirPath + "own-authority.pem", readTestFile(m_installationServer->caFile())));
        {
            QSettings ini(g_appDirPath + QLatin1String(kDeploymentFileName), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Deployment/TrustedCaFile"), QStringLiteral("own-authority.pem"));
        }
        loadDeployment(g_appDirPath + QLatin1String(kDeploymentFileName));
        CertTrust::trustDeploymentAuthorities(g_appDirPath);
    }

    void firstConnectionTrustsTheInstallationsAuthority() { QVERIFY(signsIn(*m_installationServer)); }

    void systemAuthoritiesStayTrusted()
    {
        if (!m_privateStore)
            QSKIP("no mount namespace of the test's own here: the system's authorities cannot be stood in for");
        QVERIFY(signsIn(*m_systemServer));
    }

    void otherAuthoritiesRefused() { QVERIFY(!signsIn(*m_unknownServer)); }
};

int main(int argc, char *argv[])
{
    const bool privateStore = PrivateSystemStore::enter();
    QApplication app(argc, argv);
    TestSignInTrust test(privateStore);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signintrust.moc"
