/*
 * Checks the share-text builders and the project address helpers against a deployment file written
 * into a temporary directory. initTestCase writes a client download link and the Gitee and GitHub
 * prefixes into one INI group and loads it, so every expected share text ends with the client line
 * built from that link. The list rows cover plain links and cloud links, where the part after a
 * single hash becomes the extraction code. The project rows move addresses between the two
 * prefixes and set the two global flags, which cleanup resets after every row so no row's flags
 * reach the next.
 */
#include "appglobals.h"
#include "deployment.h"
#include "liststyle.h"
#include "projecturl.h"
#include "sharetext.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestShareText : public QObject
{
    Q_OBJECT
private:
    // Holds the deployment INI for the whole test object, so the file is still there when later
    // test functions rewrite and reload it.
    QTemporaryDir m_dir;

    QString iniPath() const { return m_dir.filePath(QLatin1String(kDeploymentFileName)); }
    // Stores the value under "group/key" in the deployment group; the QSettings object goes out of
    // scope at the end of the function, which writes the value to the file before any
    // loadDeployment call reads it.
    void setDeploymentValue(const char *key, const QString &value)
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("%1/%2").arg(QLatin1String(kDeploymentGroup), QLatin1String(key)), value);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setDeploymentValue("ClientDownloadLink", QStringLiteral("https://dl.example.test/k"));
        setDeploymentValue("GiteePrefix", QStringLiteral("https://gitee.example.test"));
        setDeploymentValue("GithubPrefix", QStringLiteral("https://github.example.test"));
        // Loads only after all three values are written; the comparison below confirms the load
        // took effect.
        loadDeployment(iniPath());
        QCOMPARE(deployment().clientDownloadLink, QStringLiteral("https://dl.example.test/k"));
    }
    void cleanup()
    {
        g_giteeOnly = false;
        g_customGitUrl = false;
    }

    void listShareText_data()
    {
        QTest::addColumn<QString>("pageTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("expected");
        // Every non-empty expected text ends with this line, built from the ClientDownloadLink
        // written in initTestCase; changing that value means changing this string and the one in
        // projectShareText_data.
        const QString client = QStringLiteral("\n下载[Korvan]客户端:https://dl.example.test/k，获取更多资料！");
        QTest::newRow("document link")
            << "在线文档" << "原理图" << "https://docs.example.test/a#b" << int(ListStyle::Links)
            << QStringLiteral("在线文档：原理图\n链接：https://docs.example.test/a#b") + client;
        // The single hash splits the link: "#ab12" is dropped from the link line and "ab12" goes
        // on its own code line.
        QTest::newRow("cloud link with its code")
            << "云盘资料" << "资料包" << "https://pan.example.test/s/x#ab12" << int(ListStyle::CloudLinks)
            << QStringLiteral("云盘资料：资料包\n链接：https://pan.example.test/s/x\n提取码：ab12") + client;
        // A hash with nothing after it still counts as a cloud link and yields an empty code line.
        QTest::newRow("cloud link with an empty code")
            << "云盘资料" << "资料包" << "https://pan.example.test/s/x#" << int(ListStyle::CloudLinks)
            << QStringLiteral("云盘资料：资料包\n链接：https://pan.example.test/s/x\n提取码：") + client;
        // A cloud link needs exactly one hash; with none, or with two as in the next row, the
        // result is a null QString and no share text is offered.
        QTest::newRow("cloud link without a code has no share text")
            << "云盘资料" << "资料包" << "https://pan.example.test/s/x" << int(ListStyle::CloudLinks) << QString();
        QTest::newRow("cloud link with two hashes has no share text")
            << "云盘资料" << "资料包" << "https://pan.example.test/s/x#a#b" << int(ListStyle::CloudLinks) << QString();
        // Title and link must be inserted literally: any step that re-reads "%1" or "%20" as a
        // placeholder would change them and fail this row.
        QTest::newRow("percent signs stay as they are")
            << "视频教程" << "%1 教程" << "https://v.example.test/%20" << int(ListStyle::Links)
            << QStringLiteral("视频教程：%1 教程\n链接：https://v.example.test/%20") + client;
    }

    void listShareText()
    {
        QFETCH(QString, pageTitle);
        QFETCH(QString, title);
        QFETCH(QString, link);
        QFETCH(int, style);
        QFETCH(QString, expected);
        QCOMPARE(::listShareText(pageTitle, title, link, style), expected);
    }

    void projectUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("onGitee");
        QTest::addColumn<QString>("onGithub");
        QTest::addColumn<QString>("rest");
        // onGitee and onGithub swap the site prefix for the other site's, and restAfterSite strips
        // it, leaving "/astrel/sdk.git".
        QTest::newRow("on GitHub")
            << "https://github.example.test/astrel/sdk.git" << "https://gitee.example.test/astrel/sdk.git"
            << "https://github.example.test/astrel/sdk.git" << "/astrel/sdk.git";
        QTest::newRow("on Gitee")
            << "https://gitee.example.test/astrel/sdk.git" << "https://gitee.example.test/astrel/sdk.git"
            << "https://github.example.test/astrel/sdk.git" << "/astrel/sdk.git";
        // Once the address starts with a prefix, every occurrence is replaced or removed, so the
        // rest keeps an empty segment: "/m//x".
        QTest::newRow("every occurrence moves")
            << "https://github.example.test/m/https://github.example.test/x"
            << "https://gitee.example.test/m/https://gitee.example.test/x"
            << "https://github.example.test/m/https://github.example.test/x" << "/m//x";
        // A prefix that appears only inside the address does not make it a site address: all three
        // results are the address unchanged.
        QTest::newRow("a prefix inside only: neither site")
            << "https://mirror.test/https://gitee.example.test/x" << "https://mirror.test/https://gitee.example.test/x"
            << "https://mirror.test/https://gitee.example.test/x" << "https://mirror.test/https://gitee.example.test/x";
        // Prefix matching is case-sensitive, so upper-case addresses belong to neither site.
        QTest::newRow("another case is another site")
            << "HTTPS://GITHUB.EXAMPLE.TEST/x" << "HTTPS://GITHUB.EXAMPLE.TEST/x" << "HTTPS://GITHUB.EXAMPLE.TEST/x"
            << "HTTPS://GITHUB.EXAMPLE.TEST/x";
        QTest::newRow("empty") << "" << "" << "" << "";
    }
    void projectUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, onGitee);
        QFETCH(QString, onGithub);
        QFETCH(QString, rest);
        QCOMPARE(ProjectUrl::onGitee(url), onGitee);
        QCOMPARE(ProjectUrl::onGithub(url), onGithub);
        QCOMPARE(ProjectUrl::restAfterSite(url), rest);
    }

    // A deployment without a GitHub prefix: an empty prefix would otherwise
    // match every address and be "replaced" in front of every character.
    void emptyPrefixMatchesNothing()
    {
        // An empty GithubPrefix must leave addresses alone rather than match everywhere.
        setDeploymentValue("GithubPrefix", QString());
        loadDeployment(iniPath());
        const QString url = QStringLiteral("https://example.test/x");
        QCOMPARE(ProjectUrl::onGitee(url), url);
        QCOMPARE(ProjectUrl::restAfterSite(url), url);
        // The deployment outlives this function, so the original prefix is written back and
        // reloaded for the tests that follow.
        setDeploymentValue("GithubPrefix", QStringLiteral("https://github.example.test"));
        loadDeployment(iniPath());
    }

    void projectShareText_data()
    {
        QTest::addColumn<bool>("giteeOnly");
        QTest::addColumn<bool>("customGitUrl");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        const QString client = QStringLiteral("\n下载[Korvan]客户端:https://dl.example.test/k，获取更多资料！");
        const QString github = QStringLiteral("https://github.example.test/astrel/sdk");
        // Each expected text is the header followed directly by the path passed in
        // projectShareText, then one link line per site.
        QTest::newRow("both sites")
            << false << false << "Board A 资料:" << github
            << QStringLiteral("Board A 资料:common/sdk\ngitee链接：https://gitee.example.test/astrel/sdk"
                              "\ngithub链接：https://github.example.test/astrel/sdk") + client;
        QTest::newRow("Gitee only")
            << true << false << "资料分享:" << github
            << QStringLiteral("资料分享:common/sdk\ngitee链接：https://gitee.example.test/astrel/sdk") + client;
        QTest::newRow("own addresses: the address as it stands")
            << false << true << "资料分享:" << github
            << QStringLiteral("资料分享:common/sdk\n资源链接：https://github.example.test/astrel/sdk") + client;
        // With both flags set, customGitUrl decides: the address is shown as it stands, even one
        // that is not on either site.
        QTest::newRow("own addresses win over Gitee only")
            << true << true << "资料分享:" << "git@host.test:sdk.git"
            << QStringLiteral("资料分享:common/sdk\n资源链接：git@host.test:sdk.git") + client;
        QTest::newRow("on Gitee: the same rest on both sites")
            << false << false << "G:" << "https://gitee.example.test/astrel/sdk"
            << QStringLiteral("G:common/sdk\ngitee链接：https://gitee.example.test/astrel/sdk"
                              "\ngithub链接：https://github.example.test/astrel/sdk") + client;
        // For an address on neither site, each prefix is joined to the whole address with no
        // separator, as the expected lines show.
        QTest::newRow("on neither site: each prefix before the whole address")
            << false << false << "G:" << "https://example.test/x"
            << QStringLiteral("G:common/sdk\ngitee链接：https://gitee.example.testhttps://example.test/x"
                              "\ngithub链接：https://github.example.testhttps://example.test/x") + client;
    }
    void projectShareText()
    {
        QFETCH(bool, giteeOnly);
        QFETCH(bool, customGitUrl);
        QFETCH(QString, header);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        // These are globals read by projectShareText; cleanup puts them back to false after each
        // row.
        g_giteeOnly = giteeOnly;
        g_customGitUrl = customGitUrl;
        QCOMPARE(::projectShareText(header, QStringLiteral("common/sdk"), url), expected);
    }

    void parseCloudLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        // Codes of four and five characters are both accepted; an invalid link leaves url and code
        // empty.
        QTest::newRow("four characters") << "https://p.test/s#ab12" << true << "https://p.test/s" << "ab12";
        QTest::newRow("five characters") << "https://p.test/s#abc12" << true << "https://p.test/s" << "abc12";
        QTest::newRow("no hash") << "https://p.test/s" << false << "" << "";
        QTest::newRow("empty") << "" << false << "" << "";
    }

    void parseCloudLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, valid);
        QFETCH(QString, url);
        QFETCH(QString, code);
        const CloudLink cloud = ::parseCloudLink(link);
        QCOMPARE(cloud.valid, valid);
        QCOMPARE(cloud.url, url);
        QCOMPARE(cloud.code, code);
    }
};

// No QApplication object is created, since none of these functions needs one.
QTEST_APPLESS_MAIN(TestShareText)
#include "tst_sharetext.moc"
