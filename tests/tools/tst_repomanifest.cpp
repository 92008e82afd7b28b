#include "repolistfilter.h"
#include "repomanifest.h"
#include "repopathcheck.h"

#include <QTemporaryDir>
#include <QtTest>

class TestRepoManifest : public QObject
{
    Q_OBJECT
private:
    static QByteArray manifest(const QByteArray &projects,
                               const QByteArray &remotes = "<remote name=\"origin\" fetch=\".\"/>")
    {
        return "<?xml version=\"1.0\"?>\n<manifest>\n" + remotes
             + "\n<default remote=\"origin\" revision=\"master\"/>\n" + projects + "\n</manifest>\n";
    }

private slots:
    void resolveFetch_data()
    {
        QTest::addColumn<QString>("manifestUrl");
        QTest::addColumn<QString>("fetch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dot is the manifest's folder")
            << "https://gitee.com/astrel/zqd_resource_manifest" << "." << "https://gitee.com/astrel";
        QTest::newRow("dot-dot climbs one more folder")
            << "https://gitee.com/astrel/zqd_resource_manifest" << ".." << "https://gitee.com";
        QTest::newRow("dot-dot then a folder")
            << "https://gitee.com/astrel/manifest.git" << "../mirror" << "https://gitee.com/mirror";
        QTest::newRow("dot-dot never climbs above the host")
            << "https://gitee.com/manifest" << "../.." << "https://gitee.com";
        QTest::newRow("file address") << "file:///tmp/x/remote/manifest" << "." << "file:///tmp/x/remote";
        QTest::newRow("scp-like address")
            << "git@gitee.com:astrel/manifest.git" << "." << "git@gitee.com:astrel";
        QTest::newRow("absolute fetch kept, trailing slash dropped")
            << "https://gitee.com/a/m" << "https://github.com/astrel/" << "https://github.com/astrel";
        QTest::newRow("scp-like fetch is absolute") << "https://gitee.com/a/m" << "git@host:org" << "git@host:org";
    }
    void resolveFetch()
    {
        QFETCH(QString, manifestUrl);
        QFETCH(QString, fetch);
        QFETCH(QString, expected);
        QCOMPARE(resolveFetchUrl(manifestUrl, fetch), expected);
    }

    void parseResolvesEveryValue()
    {
        const QByteArray xml = manifest(
            "<project name=\"board-a/docs\" groups=\"board-a, docs\"/>\n"
            "<project name=\"sdk\" path=\"common/sdk kit/\" remote=\"hub\" revision=\"refs/tags/v1\">"
            "<annotation name=\"x\" value=\"y\"/></project>\n"
            "<notice>ignored</notice>",
            "<remote name=\"origin\" fetch=\".\"/><remote name=\"hub\" fetch=\"https://github.com/astrel\" "
            "revision=\"develop\"/>");
        RepoManifest parsed;
        QVERIFY2(parsed.parse(xml, QStringLiteral("file:///r/manifest")), qPrintable(parsed.errorString()));
        QCOMPARE(parsed.projects().size(), 2);

        const RepoProject &docs = parsed.projects().at(0);
        QCOMPARE(docs.path, QStringLiteral("board-a/docs"));
        QCOMPARE(docs.url(), QStringLiteral("file:///r/board-a/docs"));
        QCOMPARE(docs.revision, QStringLiteral("master"));
        QCOMPARE(docs.groups, QStringList({"board-a", "docs"}));

        const RepoProject &sdk = parsed.projects().at(1);
        QCOMPARE(sdk.path, QStringLiteral("common/sdk kit"));
        QCOMPARE(sdk.remote, QStringLiteral("hub"));
        QCOMPARE(sdk.url(), QStringLiteral("https://github.com/astrel/sdk"));
        QCOMPARE(sdk.revision, QStringLiteral("refs/tags/v1"));

        QCOMPARE(parsed.find(QStringLiteral("common/sdk kit/")).size(), 1);
        QCOMPARE(parsed.find(QStringLiteral("sdk")).size(), 1);
        QVERIFY(parsed.find(QStringLiteral("SDK")).isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const auto project = [](const char *attributes) {
            return manifest(QByteArray("<project ") + attributes + "/>");
        };
        QTest::newRow("absolute path") << project("name=\"a\" path=\"/etc/cron.d\"");
        QTest::newRow("dot-dot in the middle") << project("name=\"a\" path=\"x/../../home\"");
        QTest::newRow("dot-dot in the name") << project("name=\"../outside\" path=\"in\"");
        QTest::newRow("path into .repo") << project("name=\"a\" path=\".repo/manifests\"");
        QTest::newRow("path into a .git directory") << project("name=\"a\" path=\"b/.git/hooks\"");
        QTest::newRow("path starting with a dash") << project("name=\"a\" path=\"-c\"");
        QTest::newRow("name starting with a dash") << project("name=\"--upload-pack=x\"");
        QTest::newRow("backslash") << project("name=\"a\" path=\"x\\..\\y\"");
        QTest::newRow("line break in a name") << project("name=\"a&#10;b\"");
        QTest::newRow("revision that is an option") << project("name=\"a\" revision=\"--all\"");
        QTest::newRow("revision with a colon") << project("name=\"a\" revision=\"x:refs/heads/y\"");
        QTest::newRow("unknown remote") << project("name=\"a\" remote=\"nowhere\"");
        QTest::newRow("two projects on one path") << manifest("<project name=\"a\" path=\"p\"/><project name=\"b\" path=\"p/\"/>");
        QTest::newRow("fetch address that is an option")
            << manifest("<project name=\"a\"/>", "<remote name=\"origin\" fetch=\"-oProxyCommand=x\"/>");
        QTest::newRow("include") << manifest("<include name=\"other.xml\"/>");
        // `list` prints "PATH :,: NAME :,: URL"; a field holding the separator
        // would make the program drop or misread the line.
        QTest::newRow("list separator in a path") << project("name=\"a\" path=\"x :,: y\"");
        QTest::newRow("list separator in a name") << project("name=\"x :,: y\"");
        QTest::newRow("list separator in a fetch address")
            << manifest("<project name=\"a\"/>", "<remote name=\"origin\" fetch=\"https://h/a :,: b\"/>");
        QTest::newRow("list separator made by joining address and name")
            << manifest("<project name=\",: y\"/>", "<remote name=\"origin\" fetch=\"x :\"/>");
        QTest::newRow("not a manifest") << QByteArray("<html/>");
        QTest::newRow("broken XML") << QByteArray("<manifest><project name=\"a\"></manifest>");
    }
    void refused()
    {
        QFETCH(QByteArray, xml);
        RepoManifest parsed;
        QVERIFY(!parsed.parse(xml, QStringLiteral("file:///r/m")));
        QVERIFY(!parsed.errorString().isEmpty());
        QVERIFY(parsed.projects().isEmpty());
    }

    // Tens of megabytes would be read whole, at every `list`.
    void loadLimitsTheSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << RepoManifest::kMaxFileSize << true;
        QTest::newRow("one byte over") << RepoManifest::kMaxFileSize + 1 << false;
    }
    void loadLimitsTheSize()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        QByteArray xml = manifest("<project name=\"a\"/><!--");
        const QByteArray end = "-->\n</manifest>\n";
        xml.chop(QByteArray("\n</manifest>\n").size());
        xml += QByteArray(int(size - xml.size() - end.size()), ' ') + end;
        QCOMPARE(qint64(xml.size()), size);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("default.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(xml), size);
        file.close();

        RepoManifest parsed;
        QCOMPARE(parsed.load(file.fileName(), QStringLiteral("file:///r/m")), accepted);
        if (accepted)
            QCOMPARE(parsed.projects().size(), 1);
        else
            QVERIFY2(parsed.errorString().contains(QStringLiteral("16 MiB")), qPrintable(parsed.errorString()));
    }

    void pathCheck_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("safe");
        QTest::newRow("nested path") << "board-a/docs" << true;
        QTest::newRow("blank and CJK") << "资料/example code" << true;
        QTest::newRow("dots inside a name") << "lib..old/v1.2" << true;
        QTest::newRow("trailing slash") << "a/b/" << true;
        QTest::newRow("repo-like name deeper down") << "x/.repo" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("drive letter") << "C:/Windows" << false;
        QTest::newRow("double slash") << "a//b" << false;
        QTest::newRow("dot component") << "./a" << false;
        QTest::newRow(".repo in another case") << ".REPO/x" << false;
        QTest::newRow("tab") << "a\tb" << false;
    }
    void pathCheck()
    {
        QFETCH(QString, value);
        QFETCH(bool, safe);
        QCOMPARE(RepoPathCheck::projectPathProblem(value).isEmpty(), safe);
    }

    void installationProblem_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("installation");
        QTest::addColumn<bool>("safe");
        QTest::newRow("a checkout beside the installation") << "/w/board-a/docs" << "/w/Korvan" << true;
        QTest::newRow("a sibling whose name starts alike") << "/w/Korvan2" << "/w/Korvan" << true;
        QTest::newRow("a git directory in .repo") << "/w/.repo/projects/Korvan.git" << "/w/Korvan" << true;
        QTest::newRow("no installation") << "/w/Korvan" << "" << true;
        QTest::newRow("the installation") << "/w/Korvan" << "/w/Korvan" << false;
        QTest::newRow("inside it") << "/w/Korvan/repo_bin" << "/w/Korvan" << false;
        QTest::newRow("holding it") << "/w/apps" << "/w/apps/Korvan" << false;
        QTest::newRow("installation at the root") << "/w/x" << "/" << false;
    }
    void installationProblem()
    {
        QFETCH(QString, place);
        QFETCH(QString, installation);
        QFETCH(bool, safe);
        QCOMPARE(RepoPathCheck::installationProblem(place, installation).isEmpty(), safe);
    }

    void listFilter_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<bool>("matches");
        // The project: name "board-a/Docs", path "boards/a docs", groups board-a, docs.
        QTest::newRow("no filter") << QStringList() << QStringList() << true;
        QTest::newRow("declared group") << QStringList{"docs"} << QStringList() << true;
        QTest::newRow("one of a comma list") << QStringList{"tools,board-a"} << QStringList() << true;
        QTest::newRow("other group") << QStringList{"board-b"} << QStringList() << false;
        QTest::newRow("group names are exact") << QStringList{"Board-A"} << QStringList() << false;
        QTest::newRow("implicit all") << QStringList{"all"} << QStringList() << true;
        QTest::newRow("implicit name group") << QStringList{"name:board-a/Docs"} << QStringList() << true;
        QTest::newRow("pattern on the name, other case") << QStringList() << QStringList{"DOCS"} << true;
        QTest::newRow("pattern on the path") << QStringList() << QStringList{"a docs$"} << true;
        QTest::newRow("expression") << QStringList() << QStringList{"^board-[ab]/"} << true;
        QTest::newRow("no match") << QStringList() << QStringList{"sdk"} << false;
        QTest::newRow("invalid expression matched as text") << QStringList() << QStringList{"a/d("} << false;
        QTest::newRow("group and pattern both needed") << QStringList{"board-b"} << QStringList{"docs"} << false;
    }
    void listFilter()
    {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, patterns);
        QFETCH(bool, matches);
        RepoProject project;
        project.name = QStringLiteral("board-a/Docs");
        project.path = QStringLiteral("boards/a docs");
        project.groups = QStringList{"board-a", "docs"};
        RepoListFilter filter;
        filter.setGroups(groups);
        filter.setPatterns(patterns);
        QCOMPARE(filter.matches(project), matches);
    }

    void invalidExpressionIsPlainText()
    {
        RepoProject project;
        project.name = QStringLiteral("lib(old");
        project.path = QStringLiteral("x");
        RepoListFilter filter;
        filter.setPatterns({QStringLiteral("B(OL")});
        QVERIFY(filter.matches(project));
    }

    void listLine()
    {
        RepoProject project;
        project.name = QStringLiteral("board-a/examples");
        project.path = QStringLiteral("board-a/example code");
        project.fetch = QStringLiteral("file:///r");
        QCOMPARE(formatListLine(project),
                 QStringLiteral("board-a/example code :,: board-a/examples :,: file:///r/board-a/examples"));
    }
};

QTEST_APPLESS_MAIN(TestRepoManifest)
#include "tst_repomanifest.moc"
