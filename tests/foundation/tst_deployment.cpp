// deploy.ini over the build defaults: values that are used, values that are
// not (each named in the debug log), and files that cannot be read.
#include "debuglines.h"
#include "deployment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Lines about single values begin with this; values() compares only the lines that do.
const QString kPrefix = QStringLiteral("deploy.ini: ");

// Maps each INI key to the matching field of v, by default the values loaded last, so a row can
// name its key as a string; a key not in the map yields a marker that no row expects, so a
// misspelt key fails the compare instead of passing.
QString valueOf(const QString &key, const DeploymentValues &v = deployment())
{
    const QMap<QString, QString> values{
        {"WebHost", v.webHost},
        {"ForumHost", v.forumHost},
        {"ShopHost", v.shopHost},
        {"WikiHost", v.wikiHost},
        {"ContactEmail", v.contactEmail},
        {"GiteePrefix", v.giteePrefix},
        {"GithubPrefix", v.githubPrefix},
        {"ClientDownloadLink", v.clientDownloadLink},
        {"ManifestUrl", v.manifestUrl},
        {"UpdateServer", v.updateServer},
        {"UpdatePort", v.updatePort},
        {"UpdatePublicKey", v.updatePublicKey},
        {"TrustedCaFile", v.trustedCaFile},
        {"CountLoopbackTraffic", v.countLoopbackTraffic},
    };
    return values.value(key, QStringLiteral("<no such key>"));
}

// The same lookup over the build defaults, the fallback a rejected value must give.
QString defaultOf(const QString &key)
{
    return valueOf(key, defaultDeployment());
}

// Truncates so a shorter rewrite leaves no tail of the earlier file; true only when every byte was
// written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

class TestDeployment : public QObject
{
    Q_OBJECT
private:
    // One directory for the whole test; deploy.ini in it is rewritten by each test function and
    // removed after it.
    QTemporaryDir m_dir;
    QString iniPath() const { return m_dir.filePath(QStringLiteral("deploy.ini")); }

private slots:
    // Runs after each test function and row. Owner read and write come back first so a mode-000
    // file can be removed; removeRecursively clears the directory the "a directory" row makes;
    // loading the now missing path then puts every value back to its build default without a debug
    // line, as missingFileSaysNothing shows.
    void cleanup()
    {
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(iniPath());
        QDir(iniPath()).removeRecursively();
        loadDeployment(iniPath());
    }

    // One line in [Deployment]: used as written (trimmed), or the build
    // default with a debug line naming the key and why.
    void values_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("line"); // the INI text after "key="
        QTest::addColumn<QString>("used");    // null: the build default
        QTest::addColumn<QString>("why");     // empty: no debug line

        // A null string, unlike "", marks rows whose value must fall back to the build default.
        const QString none;
        QTest::newRow("host") << "WebHost" << QByteArray("www.example.test") << "www.example.test" << "";
        QTest::newRow("host with a port") << "ForumHost" << QByteArray("127.0.0.1:8443") << "127.0.0.1:8443" << "";
        // 65535 is the largest port taken; 65536 and 0, below, are rejected.
        QTest::newRow("host with the last port") << "ShopHost" << QByteArray("h.test:65535") << "h.test:65535" << "";
        QTest::newRow("IPv6 host with a port") << "WikiHost" << QByteArray("[::1]:8080") << "[::1]:8080" << "";
        // The quotes keep the blanks through the INI reader; loading then trims them away.
        QTest::newRow("host: blanks around are dropped") << "WebHost" << QByteArray("\" h.test \"") << "h.test" << "";
        QTest::newRow("empty host") << "WebHost" << QByteArray("") << none << "is empty";
        // Three blanks trim to nothing, so this counts as empty rather than invalid.
        QTest::newRow("blank host") << "WebHost" << QByteArray("\"   \"") << none << "is empty";
        QTest::newRow("host, port out of range") << "WebHost" << QByteArray("h.test:65536") << none << "is not valid";
        QTest::newRow("host, port 0") << "ForumHost" << QByteArray("h.test:0") << none << "is not valid";
        QTest::newRow("host with a path") << "WikiHost" << QByteArray("h.test/wiki") << none << "is not valid";
        QTest::newRow("host with a user") << "ForumHost" << QByteArray("me@h.test") << none << "is not valid";
        QTest::newRow("host with blanks inside") << "ShopHost" << QByteArray("a b") << none << "is not valid";
        QTest::newRow("host: binary junk") << "WebHost" << QByteArray("\xff\xfe\x01z") << none << "is not valid";
        // Unquoted, QSettings reads a comma as separating a list, which is not one value.
        QTest::newRow("host: a list") << "WebHost" << QByteArray("a.test, b.test") << none
                                      << "is not one plain value (a list, an unquoted comma?)";
        QTest::newRow("update server") << "UpdateServer" << QByteArray("127.0.0.1") << "127.0.0.1" << "";
        // Unlike the host keys, the update server takes no port.
        QTest::newRow("update server with a port") << "UpdateServer" << QByteArray("127.0.0.1:80") << none
                                                   << "is not valid";
        QTest::newRow("port") << "UpdatePort" << QByteArray("18086") << "18086" << "";
        QTest::newRow("port 0") << "UpdatePort" << QByteArray("0") << none << "is not valid";
        QTest::newRow("port too large") << "UpdatePort" << QByteArray("70000") << none << "is not valid";
        QTest::newRow("port: junk") << "UpdatePort" << QByteArray("80a") << none << "is not valid";
        QTest::newRow("empty port") << "UpdatePort" << QByteArray("") << none << "is empty";
        QTest::newRow("e-mail") << "ContactEmail" << QByteArray("help@h.test") << "help@h.test" << "";
        QTest::newRow("e-mail without @") << "ContactEmail" << QByteArray("help") << none << "is not valid";
        QTest::newRow("site prefix") << "GiteePrefix" << QByteArray("https://127.0.0.1:9/gitee")
                                     << "https://127.0.0.1:9/gitee" << "";
        QTest::newRow("git site prefix") << "GithubPrefix" << QByteArray("git://127.0.0.1:9418") << "git://127.0.0.1:9418"
                                         << "";
        QTest::newRow("site prefix without a host") << "GithubPrefix" << QByteArray("junk") << none << "is not valid";
        QTest::newRow("link, port out of range") << "ClientDownloadLink" << QByteArray("https://h.test:99999/k") << none
                                                 << "is not valid";
        QTest::newRow("manifest as a local URL") << "ManifestUrl" << QByteArray("file:///srv/git/m.git")
                                                 << "file:///srv/git/m.git" << "";
        // Inside quotes the INI reader turns the escape \t into a tab, a control character the URL
        // check rejects.
        QTest::newRow("manifest with a control character") << "ManifestUrl" << QByteArray("\"a\\tb\"") << none
                                                           << "is not valid";
        QTest::newRow("empty manifest") << "ManifestUrl" << QByteArray("") << none << "is empty";
        QTest::newRow("public key") << "UpdatePublicKey" << QByteArray("\"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\"")
                                    << "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=" << "";
        QTest::newRow("public key: not base64") << "UpdatePublicKey" << QByteArray("not*base64") << none << "is not valid";
        QTest::newRow("CA file") << "TrustedCaFile" << QByteArray("keys/ca.pem") << "keys/ca.pem" << "";
        // The switch is kept as written, in its own case; updatePortNumberFollowsTheValue shows
        // YES counting as on.
        QTest::newRow("switch") << "CountLoopbackTraffic" << QByteArray("Yes") << "Yes" << "";
        QTest::newRow("switch off") << "CountLoopbackTraffic" << QByteArray("false") << "false" << "";
        QTest::newRow("switch: junk") << "CountLoopbackTraffic" << QByteArray("maybe") << none << "is not valid";
    }
    void values()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, line);
        QFETCH(QString, used);
        QFETCH(QString, why);
        // Taken before loading, from the build defaults, as the value a rejected line must leave
        // and the debug line must quote.
        const QString fallback = defaultOf(key);
        // A file with just one line under [Deployment], so every other key keeps its default.
        QVERIFY(writeFile(iniPath(), "[Deployment]\n" + key.toLatin1() + '=' + line + "\n"));
        // Made before the load, so the lines the load writes are among those DebugLines reports.
        const DebugLines debug;
        loadDeployment(iniPath());
        QCOMPARE(valueOf(key), used.isNull() ? fallback : used);
        const QStringList lines = DebugLines::startingWith(kPrefix);
        if (why.isEmpty()) {
            QCOMPARE(lines, QStringList());
            return;
        }
        // Exactly one line, for "port 0" for instance: deploy.ini: UpdatePort is not valid; the
        // build default "<fallback>" is used, with the fallback filled in.
        QCOMPARE(lines, QStringList{kPrefix + QStringLiteral("%1 %2; the build default \"%3\" is used")
                                                  .arg(key, why, fallback)});
        // The other values keep their defaults, untouched.
        if (key != QLatin1String("GiteePrefix"))
            QCOMPARE(deployment().giteePrefix, defaultDeployment().giteePrefix);
    }

    // updatePortNumber gives the number for UpdatePort: 70000 is rejected, so kDefaultUpdatePort
    // comes back; 8080 is taken. The second file also turns the switch on with YES.
    void updatePortNumberFollowsTheValue()
    {
        QVERIFY(writeFile(iniPath(), "[Deployment]\nUpdatePort=70000\n"));
        loadDeployment(iniPath());
        QCOMPARE(updatePortNumber(), quint16(kDefaultUpdatePort));
        QVERIFY(writeFile(iniPath(), "[Deployment]\nUpdatePort=8080\nCountLoopbackTraffic=YES\n"));
        loadDeployment(iniPath());
        QCOMPARE(updatePortNumber(), quint16(8080));
        QVERIFY(countsLoopbackTraffic());
    }

    // Files that give nothing: each says so in one debug line, and every
    // value keeps its build default.
    void files_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: a directory
        QTest::addColumn<bool>("unreadable");    // mode 000 (meaningful when not root)
        QTest::addColumn<QString>("line");       // %1: the file's path

        QTest::newRow("a directory") << QByteArray() << false << "%1: cannot be read (access error); the build defaults are used";
        QTest::newRow("no permission") << QByteArray("[Deployment]\nWebHost=h.test\n") << true
                                       << "%1: cannot be read (access error); the build defaults are used";
        QTest::newRow("junk without a group") << QByteArray("\x01\x02\xff garbage\n=== [[[\n", 20) << false
                                              << "%1: no group [Deployment]; the build defaults are used";
        QTest::newRow("another group only") << QByteArray("[Setting]\nWebHost=h.test\n") << false
                                            << "%1: no group [Deployment]; the build defaults are used";
        QTest::newRow("a bad key") << QByteArray("[Deployment]\nWebHots=h.test\n") << false
                                   << "deploy.ini: unknown key WebHots in [Deployment], ignored";
    }
    void files()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, unreadable);
        QFETCH(QString, line);
        // Root can read a mode-000 file, so the row would not show the access error.
        if (unreadable && geteuid() == 0)
            QSKIP("root reads every file; the unprivileged run of this test checks it");
        if (content.isNull()) {
            // deploy.ini becomes a directory; cleanup removes it.
            QVERIFY(QDir().mkpath(iniPath()));
        } else {
            QVERIFY(writeFile(iniPath(), content));
            if (unreadable)
                QVERIFY(QFile::setPermissions(iniPath(), QFileDevice::Permissions()));
        }
        const DebugLines debug;
        loadDeployment(iniPath());
        // The file gives exactly one debug line. Only lines with %1 get the path, since the
        // bad-key line names just deploy.ini and QString::arg warns on a string with no
        // placeholder.
        QCOMPARE(DebugLines::lines(), QStringList{line.contains(QLatin1String("%1")) ? line.arg(iniPath()) : line});
        // WebHost keeps its default, even where the file holds WebHost=h.test outside [Deployment]
        // or cannot be read.
        QCOMPARE(deployment().webHost, defaultOf(QStringLiteral("WebHost")));
    }

    // A line that is no setting (Qt reads a "[[[" line as the start of a
    // group named "[[", and reads on): the lines before it are in use, and
    // the debug line says which values that gives.
    void junkLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("webHost"); // empty: the build default
        QTest::addColumn<QString>("line");    // %1: the file's path
        // ForumHost sits after the junk line, in the group it opens, so it stays at its default
        // while WebHost and UpdatePort are used.
        QTest::newRow("values before the junk line are used")
            << QByteArray("[Deployment]\nWebHost=h.test\nUpdatePort=8080\n[[[\nForumHost=f.test\n") << "h.test"
            << "%1: has lines that are no settings (format error), which are left out; used from it: WebHost, "
               "UpdatePort; the build defaults for the rest";
        // The junk comes straight after the group header, so no value is taken and the debug line
        // lists nothing.
        QTest::newRow("a junk line before every value")
            << QByteArray("[Deployment]\n[[[\nWebHost=h.test\n") << ""
            << "%1: has lines that are no settings (format error), which are left out; used from it: nothing; "
               "the build defaults for the rest";
    }
    void junkLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, webHost);
        QFETCH(QString, line);
        QVERIFY(writeFile(iniPath(), content));
        const DebugLines debug;
        loadDeployment(iniPath());
        QCOMPARE(DebugLines::lines(), QStringList{line.arg(iniPath())});
        QCOMPARE(deployment().webHost, webHost.isEmpty() ? defaultOf(QStringLiteral("WebHost")) : webHost);
        // ForumHost follows the junk line in both rows, so it never comes from the file.
        QCOMPARE(deployment().forumHost, defaultOf(QStringLiteral("ForumHost")));
    }

    // A file that does not exist is the plain case: defaults, and no debug line at all.
    void missingFileSaysNothing()
    {
        const DebugLines debug;
        loadDeployment(iniPath());
        QCOMPARE(DebugLines::lines(), QStringList());
        QCOMPARE(deployment().webHost, defaultDeployment().webHost);
    }
};

QTEST_GUILESS_MAIN(TestDeployment)
#include "tst_deployment.moc"
