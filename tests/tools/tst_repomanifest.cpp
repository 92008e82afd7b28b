/*
 * Tests the manifest reader RepoManifest, its fetch-address resolution, the path checks in
 * RepoPathCheck and the RepoListFilter used by `list`. Single documents go through parse() with a
 * manifest URL. Multi-file cases write a manifest checkout and a local-manifest folder into a
 * temporary directory with writeFiles, and loadFrom reads them as the tool does. The result is
 * then compared, project by project through describe, with the same projects written out in one
 * flat manifest. Every refusal must leave an error text and no projects, and the size tests build
 * documents of exact byte counts by padding the inside of an XML comment.
 */
#include "repolistfilter.h"
#include "repomanifest.h"
#include "repopathcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <sys/stat.h>

using Files = QMap<QString, QByteArray>;
Q_DECLARE_METATYPE(Files)

class TestRepoManifest : public QObject
{
    Q_OBJECT
private:
    // Wraps the given elements in a complete document with remote "origin" fetching "." and a
    // default of that remote at revision "master", so a project that has only a name is valid.
    // Tests that need other remotes pass their own.
    static QByteArray manifest(const QByteArray &projects,
                               const QByteArray &remotes = "<remote name=\"origin\" fetch=\".\"/>")
    {
        return "<?xml version=\"1.0\"?>\n<manifest>\n" + remotes
             + "\n<default remote=\"origin\" revision=\"master\"/>\n" + projects + "\n</manifest>\n";
    }

    // Kept as a character array so that sizeof counts the prefix plus its terminating NUL, hence
    // the "- 1" where it is stripped.
    static constexpr char kLinkTo[] = "link to ";

    // Writes files (relative path -> content) below root.
    static bool writeFiles(const QString &root, const Files &files)
    {
        if (!QDir().mkpath(root)) // before any "../" name is written
            return false;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = root + QLatin1Char('/') + it.key();
            // Parent folders are made for each file, so entries such as "boards/b.xml" need no
            // separate folder entries.
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                return false;
            if (it.value().startsWith(kLinkTo)) { // a symbolic link to the rest
                // sizeof kLinkTo - 1 is the prefix length, so "link to ../elsewhere" becomes a
                // link whose target is "../elsewhere".
                if (!QFile::link(QString::fromUtf8(it.value().mid(int(sizeof kLinkTo) - 1)), path))
                    return false;
                continue;
            }
            QFile file(path);
            // A short write counts as a failure, just like a failed open.
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return false;
        }
        return true;
    }

    // A manifest checkout ("checkout/", its default.xml the main manifest)
    // and local manifests ("local/<file>") in dir, read as the tool reads
    // them.
    static bool loadFrom(const QTemporaryDir &dir, const Files &checkout, const Files &locals, RepoManifest *parsed)
    {
        const QString root = dir.filePath(QStringLiteral("checkout"));
        const QString localDir = dir.filePath(QStringLiteral("local"));
        if (!writeFiles(root, checkout) || !writeFiles(localDir, locals))
            return false;
        QStringList localFiles;
        // Only manifest files from the local folder are handed on: "notes.txt" is left out in one
        // row. They come in file-name order, which puts "10-extra.xml" before "9-more.xml".
        if (!RepoManifest::localManifestFiles(localDir, &localFiles))
            return false;
        return parsed->load(root + QStringLiteral("/default.xml"), QStringLiteral("file:///r/manifest"), localFiles);
    }

    // Everything a project was read as, one line a project, by path.
    static QStringList describe(const RepoManifest &parsed)
    {
        QStringList lines;
        // Walking pathOrder() makes the comparison independent of declaration order. Groups,
        // however, are joined in the order the reader keeps them, so flat rows list them in that
        // order: the project's own groups first, then each include's, from the innermost outward.
        for (const int index : parsed.pathOrder()) {
            const RepoProject &project = parsed.projects().at(index);
            lines << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8")
                         .arg(formatListLine(project), project.remote, project.revision,
                              project.groups.join(QLatin1Char(',')), project.upstream, project.destBranch,
                              project.skippedElements.join(QLatin1Char(' ')))
                         .arg(project.effectiveGroups().contains(QLatin1String("default")));
        }
        return lines;
    }

private slots:
    void resolveFetch_data()
    {
        QTest::addColumn<QString>("manifestUrl");
        QTest::addColumn<QString>("fetch");
        QTest::addColumn<QString>("expected");
        // "." resolves to the manifest URL without its last component.
        QTest::newRow("dot is the manifest's folder")
            << "https://gitee.com/astrel/zqd_resource_manifest" << "." << "https://gitee.com/astrel";
        // ".." removes one more component.
        QTest::newRow("dot-dot climbs one more folder")
            << "https://gitee.com/astrel/zqd_resource_manifest" << ".." << "https://gitee.com";
        QTest::newRow("dot-dot then a folder")
            << "https://gitee.com/astrel/manifest.git" << "../mirror" << "https://gitee.com/mirror";
        // Climbing stops at the host, however many ".." there are.
        QTest::newRow("dot-dot never climbs above the host")
            << "https://gitee.com/manifest" << "../.." << "https://gitee.com";
        QTest::newRow("file address") << "file:///tmp/x/remote/manifest" << "." << "file:///tmp/x/remote";
        // In an scp-like address, the part after the colon is treated as the path.
        QTest::newRow("scp-like address")
            << "git@gitee.com:astrel/manifest.git" << "." << "git@gitee.com:astrel";
        // An absolute fetch is kept unchanged, apart from the trailing slash.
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

    // Local fetch addresses (file://, a path) only in a manifest that came
    // from a local address itself; relative ones resolve to the manifest's.
    void localAddresses_data()
    {
        QTest::addColumn<QString>("manifestUrl");
        QTest::addColumn<QString>("fetch");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https manifest, file address") << "https://h/a/m" << "file:///srv/git" << false;
        QTest::newRow("https manifest, absolute path") << "https://h/a/m" << "/srv/git" << false;
        // The scheme is compared without regard to case, so "FILE:" is refused as well.
        QTest::newRow("git manifest, file scheme in capitals") << "git://127.0.0.1:9418/m" << "FILE:///srv" << false;
        QTest::newRow("scp-like manifest, file address") << "git@h:a/m.git" << "file:///srv" << false;
        // Relative fetches are accepted because they resolve against the manifest's own network
        // address.
        QTest::newRow("https manifest, relative") << "https://h/a/m" << "../x" << true;
        QTest::newRow("https manifest, dot-dot") << "https://h/a/m" << ".." << true;
        QTest::newRow("https manifest, another host") << "https://h/a/m" << "https://other/x" << true;
        QTest::newRow("https manifest, scp-like") << "https://h/a/m" << "git@h:org" << true;
        QTest::newRow("file manifest, file address") << "file:///r/m" << "file:///srv/git" << true;
        QTest::newRow("path manifest, absolute path") << "/r/m" << "/srv/git" << true;
        // A manifest read from a local address may still fetch from the network.
        QTest::newRow("file manifest, network address") << "file:///r/m" << "https://h/x" << true;
    }
    void localAddresses()
    {
        QFETCH(QString, manifestUrl);
        QFETCH(QString, fetch);
        QFETCH(bool, accepted);
        // The local remote is declared for every row, used only by "b".
        const QByteArray xml = manifest("<project name=\"a\"/><project name=\"b\" remote=\"other\"/>",
                                        "<remote name=\"origin\" fetch=\"..\"/><remote name=\"unused\" "
                                        "fetch=\"file:///unused\"/><remote name=\"other\" fetch=\""
                                            + fetch.toUtf8() + "\"/>");
        RepoManifest parsed;
        // parse() returns false on refusal, and the error must say why.
        QCOMPARE(parsed.parse(xml, manifestUrl), accepted);
        if (!accepted)
            QVERIFY2(parsed.errorString().contains(QStringLiteral("local address")), qPrintable(parsed.errorString()));
    }

    void parseResolvesEveryValue()
    {
        // Groups "board-a, docs" are split at commas and blanks. The trailing slash of "common/sdk
        // kit/" is dropped, and the annotation and notice elements are ignored.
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
        // The revision comes from the manifest's default.
        QCOMPARE(docs.revision, QStringLiteral("master"));
        QCOMPARE(docs.groups, QStringList({"board-a", "docs"}));

        const RepoProject &sdk = parsed.projects().at(1);
        QCOMPARE(sdk.path, QStringLiteral("common/sdk kit"));
        QCOMPARE(sdk.remote, QStringLiteral("hub"));
        QCOMPARE(sdk.url(), QStringLiteral("https://github.com/astrel/sdk"));
        // The project's own revision wins over its remote's "develop".
        QCOMPARE(sdk.revision, QStringLiteral("refs/tags/v1"));

        // find() matches by path (trailing slash ignored) or by name, and it compares
        // case-sensitively, so "SDK" finds nothing.
        QCOMPARE(parsed.find(QStringLiteral("common/sdk kit/")).size(), 1);
        QCOMPARE(parsed.find(QStringLiteral("sdk")).size(), 1);
        QVERIFY(parsed.find(QStringLiteral("SDK")).isEmpty());
    }

    // A value read by the scanner and one read by the full reader (which
    // takes every file holding CDATA) are the same value.
    void byteOrderMarkStartingAValueIsKept_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("extra");
        // The CDATA section sends the whole file to the full reader, so each form is checked by
        // both readers.
        const QByteArray cdata = "<notice><![CDATA[see <board>]]></notice>";
        // A raw UTF-8 byte order mark at the start of the attribute value, rather than at the
        // start of the file.
        QTest::newRow("raw") << QByteArray("\xef\xbb\xbf" "board") << QByteArray();
        QTest::newRow("raw, beside CDATA") << QByteArray("\xef\xbb\xbf" "board") << cdata;
        QTest::newRow("as a reference") << QByteArray("&#xFEFF;board") << QByteArray();
        QTest::newRow("as a reference, beside CDATA") << QByteArray("&#xFEFF;board") << cdata;
    }
    void byteOrderMarkStartingAValueIsKept()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, extra);
        RepoManifest parsed;
        QVERIFY2(parsed.parse(manifest("<project name=\"" + name + "\"/>" + extra), QStringLiteral("file:///r/m")),
                 qPrintable(parsed.errorString()));
        QCOMPARE(parsed.projects().size(), 1);
        // The mark must survive as the name's first character instead of being stripped as a
        // stream marker, and the path, left unset, equals that same name.
        QCOMPARE(parsed.projects().first().name, QString(QChar(0xfeff)) + QStringLiteral("board"));
        QCOMPARE(parsed.projects().first().path, parsed.projects().first().name);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const auto project = [](const char *attributes) {
            return manifest(QByteArray("<project ") + attributes + "/>");
        };
        // These rows keep checkouts inside the workspace and away from .repo, git folders, hidden
        // folders and option-like or multi-line values.
        QTest::newRow("absolute path") << project("name=\"a\" path=\"/etc/cron.d\"");
        QTest::newRow("dot-dot in the middle") << project("name=\"a\" path=\"x/../../home\"");
        QTest::newRow("dot-dot in the name") << project("name=\"../outside\" path=\"in\"");
        QTest::newRow("path into .repo") << project("name=\"a\" path=\".repo/manifests\"");
        QTest::newRow("path into a .git directory") << project("name=\"a\" path=\"b/.git/hooks\"");
        QTest::newRow("path in a hidden folder") << project("name=\"a\" path=\".config/autostart\"");
        QTest::newRow("path that is a hidden folder") << project("name=\"a\" path=\"keys/.ssh/\"");
        QTest::newRow("name in a hidden folder, checked out at its name") << project("name=\"a/.b\"");
        QTest::newRow("path starting with a dash") << project("name=\"a\" path=\"-c\"");
        QTest::newRow("name starting with a dash") << project("name=\"--upload-pack=x\"");
        QTest::newRow("backslash") << project("name=\"a\" path=\"x\\..\\y\"");
        QTest::newRow("line break in a name") << project("name=\"a&#10;b\"");
        QTest::newRow("revision that is an option") << project("name=\"a\" revision=\"--all\"");
        QTest::newRow("revision with a colon") << project("name=\"a\" revision=\"x:refs/heads/y\"");
        QTest::newRow("unknown remote") << project("name=\"a\" remote=\"nowhere\"");
        // "p" and "p/" are one path once the trailing slash is dropped.
        QTest::newRow("two projects on one path") << manifest("<project name=\"a\" path=\"p\"/><project name=\"b\" path=\"p/\"/>");
        // A fetch address starting with a dash is refused.
        QTest::newRow("fetch address that is an option")
            << manifest("<project name=\"a\"/>", "<remote name=\"origin\" fetch=\"-oProxyCommand=x\"/>");
        // parse() reads a single document and has no checkout folder in which to find the included
        // file.
        QTest::newRow("include without a manifest checkout to read it from") << manifest("<include name=\"other.xml\"/>");
        // `list` prints "PATH :,: NAME :,: URL"; a field holding the separator
        // would make the program drop or misread the line.
        QTest::newRow("list separator in a path") << project("name=\"a\" path=\"x :,: y\"");
        QTest::newRow("list separator in a name") << project("name=\"x :,: y\"");
        QTest::newRow("list separator in a fetch address")
            << manifest("<project name=\"a\"/>", "<remote name=\"origin\" fetch=\"https://h/a :,: b\"/>");
        QTest::newRow("list separator made by joining address and name")
            << manifest("<project name=\",: y\"/>", "<remote name=\"origin\" fetch=\"x :\"/>");
        QTest::newRow("not a manifest") << QByteArray("<html/>");
        // The project element is never closed.
        QTest::newRow("broken XML") << QByteArray("<manifest><project name=\"a\"></manifest>");
    }
    void refused()
    {
        QFETCH(QByteArray, xml);
        RepoManifest parsed;
        QVERIFY(!parsed.parse(xml, QStringLiteral("file:///r/m")));
        QVERIFY(!parsed.errorString().isEmpty());
        // A failed parse leaves no projects behind.
        QVERIFY(parsed.projects().isEmpty());
    }

    // Includes, removals, extensions and local manifests give the projects
    // that the same content written out in one file gives.
    void readsAsWrittenFlat_data()
    {
        QTest::addColumn<Files>("checkout"); // default.xml and what it includes
        QTest::addColumn<Files>("locals");
        QTest::addColumn<QByteArray>("flat");
        // A bare document with no remote or default, as included and local files are written;
        // their projects rely on the main manifest's remote.
        const auto doc = [](const QByteArray &children) { return "<manifest>\n" + children + "\n</manifest>\n"; };
        const QByteArray twoRemotes = "<remote name=\"origin\" fetch=\".\"/>"
                                      "<remote name=\"hub\" fetch=\"https://hub.example/x\" revision=\"develop\"/>";

        // The include's groups come after the project's own, giving "x,boards", and b takes its
        // place between a and c.
        QTest::newRow("an include is read in its place, its projects get its groups")
            << Files{{"default.xml", manifest("<project name=\"a\"/><include name=\"boards/b.xml\" groups=\"boards\"/>"
                                              "<project name=\"c\"/>")},
                     {"boards/b.xml", doc("<project name=\"b\" groups=\"x\"/>")}}
            << Files{} << manifest("<project name=\"a\"/><project name=\"b\" groups=\"x,boards\"/><project name=\"c\"/>");
        // p3 collects "notdefault", then "g2" from sub/b.xml's include, then "g1" from a.xml's. p1
        // takes revision r1 from the nearest include, while p2 keeps its own revision.
        QTest::newRow("nested includes: groups of each on the way, revision of the nearest")
            << Files{{"default.xml", manifest("<include name=\"a.xml\" groups=\"g1\" revision=\"r1\"/>")},
                     {"a.xml", doc("<project name=\"p1\"/><include name=\"sub/b.xml\" groups=\"g2\"/>"
                                   "<project name=\"p2\" revision=\"own\"/>")},
                     {"sub/b.xml", doc("<project name=\"p3\" groups=\"notdefault\"/>")}}
            << Files{}
            << manifest("<project name=\"p1\" groups=\"g1\" revision=\"r1\"/>"
                        "<project name=\"p3\" groups=\"notdefault,g2,g1\"/>"
                        "<project name=\"p2\" groups=\"g1\" revision=\"own\"/>");
        // a.xml is named three times (twice directly and once through b.xml) but read only once,
        // so p keeps only the groups "first" from its first include.
        QTest::newRow("a file included twice is read once")
            << Files{{"default.xml", manifest("<include name=\"a.xml\" groups=\"first\"/><include name=\"b.xml\"/>"
                                              "<include name=\"a.xml\"/>")},
                     {"a.xml", doc("<project name=\"p\"/>")},
                     {"b.xml", doc("<include name=\"a.xml\"/><project name=\"q\"/>")}}
            << Files{} << manifest("<project name=\"p\" groups=\"first\"/><project name=\"q\"/>");
        // Removing by name drops both projects named "a", including the one at mirror/a.
        QTest::newRow("remove by name drops every project of that name")
            << Files{{"default.xml", manifest("<project name=\"a\"/><project name=\"a\" path=\"mirror/a\"/>"
                                              "<project name=\"b\"/><remove-project name=\"a\"/>")}}
            << Files{} << manifest("<project name=\"b\"/>");
        // A removal path with a trailing slash still matches "mirror/a".
        QTest::newRow("remove by path")
            << Files{{"default.xml", manifest("<project name=\"a\"/><project name=\"a\" path=\"mirror/a\"/>"
                                              "<project name=\"b\"/><remove-project path=\"mirror/a/\"/>")}}
            << Files{} << manifest("<project name=\"a\"/><project name=\"b\"/>");
        // When name and path are both given, both must match, so only the copy at mirror/a goes.
        // optional="true" lets a removal that matches nothing pass; without it, that is refused
        // (see refusedWhenRead).
        QTest::newRow("remove by name and path, optional matching nothing")
            << Files{{"default.xml", manifest("<project name=\"a\"/><project name=\"a\" path=\"mirror/a\"/>"
                                              "<project name=\"b\"/><remove-project name=\"a\" path=\"mirror/a\"/>"
                                              "<remove-project name=\"b\" path=\"a\" optional=\"true\"/>")}}
            << Files{} << manifest("<project name=\"a\"/><project name=\"b\"/>");
        // The removal frees path "p" for b, and "a" declared again carries none of the old groups.
        QTest::newRow("removed, then declared again on its path")
            << Files{{"default.xml", manifest("<project name=\"a\" path=\"p\" groups=\"old\"/>"
                                              "<remove-project name=\"a\"/><project name=\"b\" path=\"p\"/>"
                                              "<project name=\"a\" revision=\"v2\"/>")}}
            << Files{} << manifest("<project name=\"b\" path=\"p\"/><project name=\"a\" revision=\"v2\"/>");
        // The removal in r.xml hits the "a" declared in default.xml before the include; "c",
        // declared after it, is untouched.
        QTest::newRow("a removal acts on what was declared before it, in any file")
            << Files{{"default.xml", manifest("<project name=\"a\"/><include name=\"r.xml\"/><project name=\"c\"/>")},
                     {"r.xml", doc("<remove-project name=\"a\"/><project name=\"a\" path=\"again\"/>")}}
            << Files{} << manifest("<project name=\"a\" path=\"again\"/><project name=\"c\"/>");
        // Groups given with blanks are added to the existing "x"; the other attributes replace the
        // old values.
        QTest::newRow("extend adds groups, replaces revision, remote, upstream and dest-branch")
            << Files{{"default.xml", manifest("<project name=\"a\" groups=\"x\"/>"
                                              "<extend-project name=\"a\" groups=\"y z\" revision=\"v2\" remote=\"hub\" "
                                              "upstream=\"main\" dest-branch=\"review\"/>",
                                              twoRemotes)}}
            << Files{}
            << manifest("<project name=\"a\" groups=\"x,y,z\" revision=\"v2\" remote=\"hub\" upstream=\"main\" "
                        "dest-branch=\"review\"/>",
                        twoRemotes);
        // Given a path, an extension touches only the project at that path.
        QTest::newRow("extend only the project on the path given")
            << Files{{"default.xml", manifest("<project name=\"a\"/><project name=\"a\" path=\"m/a\"/>"
                                              "<extend-project name=\"a\" path=\"m/a\" revision=\"v2\"/>")}}
            << Files{} << manifest("<project name=\"a\"/><project name=\"a\" path=\"m/a\" revision=\"v2\"/>");
        // dest-path moves "a" away and so frees "old" for b, which is declared afterwards.
        QTest::newRow("extend with dest-path moves the project")
            << Files{{"default.xml", manifest("<project name=\"a\" path=\"old\"/>"
                                              "<extend-project name=\"a\" dest-path=\"new/place\"/>"
                                              "<project name=\"b\" path=\"old\"/>")}}
            << Files{} << manifest("<project name=\"a\" path=\"new/place\"/><project name=\"b\" path=\"old\"/>");
        // Moving a project to "hub" keeps the revision "master" it already had, though hub's own
        // revision is "develop"; b, declared on hub, takes "develop".
        QTest::newRow("a project given another remote keeps the revision it had")
            << Files{{"default.xml", manifest("<project name=\"a\"/><extend-project name=\"a\" remote=\"hub\"/>"
                                              "<project name=\"b\" remote=\"hub\"/>", twoRemotes)}}
            << Files{}
            << manifest("<project name=\"a\" remote=\"hub\" revision=\"master\"/><project name=\"b\" remote=\"hub\"/>",
                        twoRemotes);
        QTest::newRow("local manifests after the main one, by file name, in group local::NAME")
            << Files{{"default.xml", manifest("<project name=\"a\"/><project name=\"b\"/>")}}
            << Files{{"9-more.xml", doc("<project name=\"b\" path=\"b-again\"/>")},
                     {"10-extra.xml", doc("<remove-project name=\"b\"/><project name=\"e\"/>")},
                     {"notes.txt", "<not a manifest"}}
            << manifest("<project name=\"a\"/><project name=\"e\" groups=\"local::10-extra\"/>"
                        "<project name=\"b\" path=\"b-again\" groups=\"local::9-more\"/>");
        // An include inside a local manifest is looked up in the manifest checkout. f gets "more"
        // from the include and then "local::x".
        QTest::newRow("a local manifest's include is read from the manifest checkout")
            << Files{{"default.xml", manifest("<project name=\"a\"/>")}, {"extra/x.xml", doc("<project name=\"f\"/>")}}
            << Files{{"x.xml", doc("<include name=\"extra/x.xml\" groups=\"more\"/>")}}
            << manifest("<project name=\"a\"/><project name=\"f\" groups=\"more,local::x\"/>");
        // copyfile and linkfile are kept so they can be warned about. Those of a removed project
        // go with it, and an extension's linkfile is added to b.
        QTest::newRow("copyfile and linkfile are kept for the warning, also from an extension")
            << Files{{"default.xml",
                      manifest("<project name=\"a\"><copyfile src=\"s\" dest=\"d\"/><linkfile src=\"l\" dest=\"t\"/>"
                               "</project><project name=\"gone\"><copyfile src=\"x\" dest=\"y\"/></project>"
                               "<project name=\"b\"/><extend-project name=\"b\"><linkfile src=\"m\" dest=\"n\"/>"
                               "</extend-project><remove-project name=\"gone\"/>")}}
            << Files{}
            << manifest("<project name=\"a\"><copyfile src=\"s\" dest=\"d\"/><linkfile src=\"l\" dest=\"t\"/>"
                        "</project><project name=\"b\"><linkfile src=\"m\" dest=\"n\"/></project>");
        // Elements and attributes that change no project are skipped without error.
        QTest::newRow("what changes no project is ignored")
            << Files{{"default.xml",
                      manifest("<notice>read me</notice><manifest-server url=\"https://h/\"/>"
                               "<project name=\"a\" clone-depth=\"1\" sync-c=\"true\"><annotation name=\"k\" value=\"v\"/>"
                               "</project><repo-hooks in-project=\"a\" enabled-list=\"pre-upload\"/>"
                               "<superproject name=\"super\"/><contactinfo bugurl=\"https://h/bugs\"/>"
                               "<vendor-note text=\"x\"/>")}}
            << Files{} << manifest("<project name=\"a\"/>");
        // Release files that each declare the remote they use, read together.
        QTest::newRow("a remote declared again alike is the same remote")
            << Files{{"default.xml", manifest("<project name=\"a\"/><include name=\"robotics.xml\"/>", twoRemotes)},
                     {"robotics.xml", doc("<remote revision=\"develop\" fetch=\"https://hub.example/x\" name=\"hub\"/>"
                                          "<project name=\"b\" remote=\"hub\"/>")}}
            << Files{{"x.xml", doc("<remote name=\"hub\" fetch=\"https://hub.example/x\" revision=\"develop\"/>"
                                   "<project name=\"c\" remote=\"hub\"/>")}}
            << manifest("<project name=\"a\"/><project name=\"b\" remote=\"hub\"/>"
                        "<project name=\"c\" remote=\"hub\" groups=\"local::x\"/>",
                        twoRemotes);
        // In a.xml the project's name comes from an entity declared in its DOCTYPE. The removal
        // after the include must still find "p" there before p is declared again at "q".
        QTest::newRow("a file the scanner leaves to the full reader after an include")
            << Files{{"default.xml", manifest("<include name=\"a.xml\"/><remove-project name=\"p\"/>"
                                              "<notice><![CDATA[<x>]]></notice><project name=\"p\" path=\"q\"/>")},
                     {"a.xml", "<!DOCTYPE manifest [<!ENTITY n \"p\">]><manifest><project name=\"&n;\"/></manifest>"}}
            << Files{} << manifest("<project name=\"p\" path=\"q\"/>");
    }
    void readsAsWrittenFlat()
    {
        QFETCH(Files, checkout);
        QFETCH(Files, locals);
        QFETCH(QByteArray, flat);
        RepoManifest expected;
        QVERIFY2(expected.parse(flat, QStringLiteral("file:///r/manifest")), qPrintable(expected.errorString()));
        // A non-empty expected list keeps the comparison from passing between two empty results.
        QVERIFY(!expected.projects().isEmpty());
        QTemporaryDir dir;
        RepoManifest parsed;
        QVERIFY2(loadFrom(dir, checkout, locals, &parsed), qPrintable(parsed.errorString()));
        QCOMPARE(describe(parsed), describe(expected));
    }

    void refusedWhenRead_data()
    {
        QTest::addColumn<Files>("checkout");
        QTest::addColumn<Files>("locals");
        QTest::addColumn<QString>("why");
        const auto doc = [](const QByteArray &children) { return "<manifest>\n" + children + "\n</manifest>\n"; };
        const auto main = [](const QByteArray &projects) { return Files{{"default.xml", manifest(projects)}}; };
        // Whatever name is included, the included content is always written to a.xml.
        const auto including = [&](const QByteArray &name, const QByteArray &included) {
            return Files{{"default.xml", manifest("<include name=\"" + name + "\"/>")}, {"a.xml", doc(included)}};
        };

        // The file exists next to the checkout, so the refusal comes from the path leaving the
        // checkout, not from a missing file.
        QTest::newRow("include climbing out of the checkout")
            << Files{{"default.xml", manifest("<include name=\"../outside.xml\"/>")},
                     {"../outside.xml", doc("<project name=\"o\"/>")}}
            << Files{} << "include \"../outside.xml\"";
        // "linked" is a symbolic link to a folder beside the checkout. The include name itself is
        // plain, so the refusal must come from where the link leads.
        QTest::newRow("include through a link out of the checkout")
            << Files{{"default.xml", manifest("<include name=\"linked/x.xml\"/>")},
                     {"linked", "link to ../elsewhere"}, {"../elsewhere/x.xml", doc("<project name=\"o\"/>")}}
            << Files{} << "leads out of the manifest checkout";
        QTest::newRow("absolute include") << main("<include name=\"/etc/hosts\"/>") << Files{} << "include \"/etc/hosts\"";
        QTest::newRow("include into the checkout's git directory")
            << main("<include name=\".git/config\"/>") << Files{} << "include \".git/config\"";
        QTest::newRow("include of a missing file") << main("<include name=\"none.xml\"/>") << Files{} << "names no file";
        // A folder named by an include counts as naming no file.
        QTest::newRow("include of a folder") << Files{{"default.xml", manifest("<include name=\"sub\"/>")},
                                                      {"sub/x.xml", doc("")}}
                                             << Files{} << "names no file";
        QTest::newRow("include cycle") << Files{{"default.xml", manifest("<include name=\"a.xml\"/>")},
                                                {"a.xml", doc("<include name=\"b.xml\"/>")},
                                                {"b.xml", doc("<include name=\"a.xml\"/>")}}
                                       << Files{} << "cycle";
        // Including the main manifest again is a cycle, unlike a file included twice, which is
        // simply read once.
        QTest::newRow("the main manifest included again")
            << including("a.xml", "<include name=\"default.xml\"/>") << Files{} << "cycle";
        QTest::newRow("broken XML in an included file")
            << including("a.xml", "<project name=\"a\">") << Files{} << "(in a.xml)";
        // The error names the local manifest that is broken.
        QTest::newRow("broken local manifest")
            << main("") << Files{{"x.xml", "<manifest><project></manifest>"}} << "local manifest x.xml";
        QTest::newRow("remove-project without name or path")
            << main("<project name=\"a\"/><remove-project/>") << Files{} << "names no project";
        QTest::newRow("remove-project matching nothing")
            << main("<project name=\"a\"/><remove-project name=\"b\"/>") << Files{} << "matches no project";
        // A removal only sees projects declared before it.
        QTest::newRow("remove-project matching a project declared after it")
            << main("<remove-project name=\"a\"/><project name=\"a\"/>") << Files{} << "matches no project";
        QTest::newRow("extend-project matching nothing")
            << main("<project name=\"a\"/><extend-project name=\"a\" path=\"b\" groups=\"g\"/>") << Files{}
            << "matches no project";
        // The name matches two projects, and dest-path would put both on "c".
        QTest::newRow("extend-project moving several projects to one path")
            << main("<project name=\"a\"/><project name=\"a\" path=\"b\"/><extend-project name=\"a\" dest-path=\"c\"/>")
            << Files{} << "moves several projects";
        // base-rev must equal the project's current revision; here "master" from the default, not
        // v1.
        QTest::newRow("extend-project base-rev differs")
            << main("<project name=\"a\"/><extend-project name=\"a\" revision=\"v2\" base-rev=\"v1\"/>") << Files{}
            << "expects revision \"v1\"";
        QTest::newRow("remove-project base-rev differs")
            << main("<project name=\"a\" revision=\"v3\"/><remove-project name=\"a\" base-rev=\"v1\"/>") << Files{}
            << "expects revision \"v1\"";
        QTest::newRow("submanifest") << main("<submanifest name=\"other\" project=\"x\"/>") << Files{}
                                     << "<submanifest>";
        QTest::newRow("project inside a project")
            << main("<project name=\"a\"><project name=\"b\"/></project>") << Files{} << "sub-project";
        QTest::newRow("included project climbing out")
            << including("a.xml", "<project name=\"a\" path=\"../x\"/>") << Files{} << "path \"../x\"";
        QTest::newRow("extended project moved into .repo")
            << main("<project name=\"a\"/><extend-project name=\"a\" dest-path=\".repo/x\"/>") << Files{}
            << "path \".repo/x\"";
        // The main manifest declares only the include. The local manifest declares "a" at path
        // "a", and a.xml puts b on that same path.
        QTest::newRow("two projects on one path through an include")
            << including("a.xml", "<project name=\"b\" path=\"a\"/>") // the main one's is missing: add it
            << Files{{"x.xml", doc("<project name=\"a\"/>")}} << "used by two projects";
        QTest::newRow("extended project moved onto another's path")
            << main("<project name=\"a\"/><project name=\"b\"/><extend-project name=\"a\" dest-path=\"b\"/>")
            << Files{} << "used by two projects";
        QTest::newRow("list separator in an included project")
            << including("a.xml", "<project name=\"x :,: y\"/>") << Files{} << "list separator";
        QTest::newRow("extended to an undeclared remote")
            << main("<project name=\"a\"/><extend-project name=\"a\" remote=\"nowhere\"/>") << Files{}
            << "names no declared remote";
        // The error quotes both declarations and says which file each came from.
        QTest::newRow("a remote declared again differently, in an included file")
            << Files{{"default.xml", manifest("<include name=\"a.xml\"/>",
                                              "<remote name=\"origin\" fetch=\".\"/><remote name=\"hub\" fetch=\"https://h/x\"/>")},
                     {"a.xml", doc("<remote name=\"hub\" fetch=\"https://h/mirror\"/>")}}
            << Files{}
            << "remote \"hub\" is declared twice, differently: <remote name=\"hub\" fetch=\"https://h/x\"> in the "
               "main manifest, then <remote name=\"hub\" fetch=\"https://h/mirror\"> (in a.xml)";
        // Differing only in revision is enough to count as declared differently.
        QTest::newRow("a remote declared again with another revision, in a local manifest")
            << main("") << Files{{"x.xml", doc("<remote name=\"origin\" fetch=\".\" revision=\"v2\"/>")}}
            << "<remote name=\"origin\" fetch=\".\"> in the main manifest, then <remote name=\"origin\" fetch=\".\" "
               "revision=\"v2\"> (in local manifest x.xml)";
        QTest::newRow("local manifest project climbing out")
            << main("") << Files{{"x.xml", doc("<project name=\"a\" path=\"/tmp/x\"/>")}} << "path \"/tmp/x\"";
    }
    void refusedWhenRead()
    {
        QFETCH(Files, checkout);
        QFETCH(Files, locals);
        QFETCH(QString, why);
        QTemporaryDir dir;
        RepoManifest parsed;
        QVERIFY(!loadFrom(dir, checkout, locals, &parsed));
        QVERIFY2(parsed.errorString().contains(why), qPrintable(parsed.errorString()));
        // Even when some of the files were read successfully, a refusal leaves no projects.
        QVERIFY(parsed.projects().isEmpty());
    }

    // The size limit holds for every file read and for all of them together.
    void sizeLimitOverFiles_data()
    {
        QTest::addColumn<int>("mainSize");
        QTest::addColumn<int>("includedSize");
        QTest::addColumn<int>("localSize");
        QTest::addColumn<QString>("why"); // empty: accepted
        const int limit = int(RepoManifest::kMaxFileSize);
        // Rows expect "larger than 16 MiB", so kMaxFileSize is 16 MiB.
        QTest::newRow("an included file over the limit") << 1000 << limit + 1 << 0 << "larger than 16 MiB";
        QTest::newRow("a local manifest over the limit") << 1000 << 0 << limit + 1 << "larger than 16 MiB";
        // Each file alone is under the limit, but limit/2 + (limit/2 + 1) is one byte over it in
        // total.
        QTest::newRow("main and included together over it") << limit / 2 << limit / 2 + 1 << 0 << "together";
        QTest::newRow("main and local together over it") << limit / 2 << 0 << limit / 2 + 1 << "together";
        // With a 16 MiB limit, limit/2 + limit/4 + limit/4 is exactly the limit, which is
        // accepted.
        QTest::newRow("all together at the limit") << limit / 2 << limit / 4 << limit / 4 << "";
    }
    void sizeLimitOverFiles()
    {
        QFETCH(int, mainSize);
        QFETCH(int, includedSize);
        QFETCH(int, localSize);
        QFETCH(QString, why);
        // A document of exactly size bytes, the rest a comment.
        const auto padded = [](const QByteArray &children, int size) {
            QByteArray xml = "<manifest>" + children + "<!--";
            const QByteArray end = "--></manifest>";
            // The blank padding fills whatever the fixed text leaves, so the result is exactly
            // size bytes; every row's sizes exceed that fixed text.
            return xml + QByteArray(size - xml.size() - end.size(), ' ') + end;
        };
        // The main file holds the remote, the default and project "a", and includes i.xml only
        // when that file is written.
        Files checkout{{"default.xml", padded("<remote name=\"origin\" fetch=\".\"/><default remote=\"origin\" "
                                              "revision=\"master\"/><project name=\"a\"/>"
                                              + QByteArray(includedSize ? "<include name=\"i.xml\"/>" : ""),
                                              mainSize)}};
        if (includedSize)
            checkout.insert("i.xml", padded("<project name=\"b\"/>", includedSize));
        Files locals;
        if (localSize)
            locals.insert("l.xml", padded("<project name=\"c\"/>", localSize));
        QTemporaryDir dir;
        RepoManifest parsed;
        // A row is accepted exactly when it expects no error; then a, b and c are all read.
        QCOMPARE(loadFrom(dir, checkout, locals, &parsed), why.isEmpty());
        if (why.isEmpty())
            QCOMPARE(parsed.projects().size(), 3);
        else
            QVERIFY2(parsed.errorString().contains(why), qPrintable(parsed.errorString()));
    }

    // Tens of megabytes would be read whole, at every `list`. A pipe claims
    // no size at all: it is read to its end, as a file that grows while it
    // is read, and refused all the same.
    void loadLimitsTheSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << RepoManifest::kMaxFileSize << false << true;
        QTest::newRow("one byte over") << RepoManifest::kMaxFileSize + 1 << false << false;
        QTest::newRow("at the limit, from a pipe") << RepoManifest::kMaxFileSize << true << true;
        QTest::newRow("one byte over, from a pipe") << RepoManifest::kMaxFileSize + 1 << true << false;
        QTest::newRow("small, from a pipe") << qint64(200) << true << true;
    }
    void loadLimitsTheSize()
    {
        QFETCH(qint64, size);
        QFETCH(bool, pipe);
        QFETCH(bool, accepted);
        // manifest() closes with "\n</manifest>\n", which is chopped off so the blanks can go
        // inside the open comment.
        QByteArray xml = manifest("<project name=\"a\"/><!--");
        const QByteArray end = "-->\n</manifest>\n";
        xml.chop(QByteArray("\n</manifest>\n").size());
        // The blank count is size minus the text already there minus the closing text, so the
        // document is exactly size bytes, as checked below.
        xml += QByteArray(int(size - xml.size() - end.size()), ' ') + end;
        QCOMPARE(qint64(xml.size()), size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("default.xml"));
        std::thread writer;
        if (pipe) {
            // Creates a named pipe readable and writable only by its owner.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // Every byte is written before the pipe is closed, and the reader
            // takes every byte before it decides: the writer never blocks on
            // a reader that has gone.
            writer = std::thread([path, xml] {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                    file.write(xml);
            });
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(xml), size);
        }

        RepoManifest parsed;
        const bool loaded = parsed.load(path, QStringLiteral("file:///r/m"));
        // The writer is joined after load() returns, so it is finished before the test ends.
        if (writer.joinable())
            writer.join();
        QCOMPARE(loaded, accepted);
        if (accepted)
            QCOMPARE(parsed.projects().size(), 1);
        else
            QVERIFY2(parsed.errorString().contains(QStringLiteral("16 MiB")), qPrintable(parsed.errorString()));
    }

    // Names and checkout paths: the same checks, and no checkout goes into a
    // hidden folder (.ssh, .config/autostart), which no real manifest puts
    // one in. A name is not a place: "org/.github" is a repository like any
    // other where its path is plain.
    void pathCheck_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("safeName");
        QTest::addColumn<bool>("safeCheckout");
        // A name that is accepted may still be refused as a checkout place.
        QTest::newRow("nested path") << "board-a/docs" << true << true;
        QTest::newRow("blank and CJK") << "资料/example code" << true << true;
        QTest::newRow("dots inside a name") << "lib..old/v1.2" << true << true;
        QTest::newRow("dots at the end of components") << "a./b." << true << true;
        QTest::newRow("trailing slash") << "a/b/" << true << true;
        // ".repo" below the first component is accepted as a name but refused as a checkout, since
        // that component is hidden.
        QTest::newRow("repo-like name deeper down") << "x/.repo" << true << false;
        QTest::newRow("hidden first component") << ".ssh" << true << false;
        QTest::newRow("hidden component deeper down") << "a/.b/c" << true << false;
        QTest::newRow("hidden last component with a trailing slash") << "a/.b/" << true << false;
        QTest::newRow("empty") << "" << false << false;
        // A drive letter makes a path absolute and is refused.
        QTest::newRow("drive letter") << "C:/Windows" << false << false;
        QTest::newRow("double slash") << "a//b" << false << false;
        QTest::newRow("dot component") << "./a" << false << false;
        QTest::newRow("dot-dot component") << "a/../b" << false << false;
        // ".repo" is refused even as a name when written in another case.
        QTest::newRow(".repo in another case") << ".REPO/x" << false << false;
        QTest::newRow("tab") << "a\tb" << false << false;
    }
    void pathCheck()
    {
        QFETCH(QString, value);
        QFETCH(bool, safeName);
        QFETCH(bool, safeCheckout);
        // A checkout path must pass both checks, while a project name needs only the first.
        QCOMPARE(RepoPathCheck::projectPathProblem(value).isEmpty(), safeName);
        QCOMPARE(RepoPathCheck::checkoutPathProblem(value).isEmpty(), safeCheckout);
    }

    void hiddenNameWithAPlainPathIsAccepted()
    {
        RepoManifest parsed;
        // The hidden component is only in the name; the checkout goes to a plain path, so the
        // project is accepted.
        QVERIFY2(parsed.parse(manifest("<project name=\"org/.github\" path=\"org/github\"/>"),
                              QStringLiteral("file:///r/m")),
                 qPrintable(parsed.errorString()));
        QCOMPARE(parsed.projects().size(), 1);
    }

    void installationProblem_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("installation");
        QTest::addColumn<bool>("safe");
        QTest::newRow("a checkout beside the installation") << "/w/board-a/docs" << "/w/Korvan" << true;
        // Containment goes by whole components, so a sibling whose name begins with the
        // installation's is accepted.
        QTest::newRow("a sibling whose name starts alike") << "/w/Korvan2" << "/w/Korvan" << true;
        // A git directory inside the workspace's .repo folder is neither the installation, inside
        // it, nor holding it.
        QTest::newRow("a git directory in .repo") << "/w/.repo/projects/Korvan.git" << "/w/Korvan" << true;
        // With no installation given, there is nothing to check against.
        QTest::newRow("no installation") << "/w/Korvan" << "" << true;
        QTest::newRow("the installation") << "/w/Korvan" << "/w/Korvan" << false;
        QTest::newRow("inside it") << "/w/Korvan/repo_bin" << "/w/Korvan" << false;
        // A place that would hold the installation is refused too, as well as places inside it.
        QTest::newRow("holding it") << "/w/apps" << "/w/apps/Korvan" << false;
        // The root holds every place, so no checkout is accepted there.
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
        // One -g value may hold several groups separated by commas.
        QTest::newRow("one of a comma list") << QStringList{"tools,board-a"} << QStringList() << true;
        QTest::newRow("other group") << QStringList{"board-b"} << QStringList() << false;
        // Group names match exactly, while patterns match without regard to case.
        QTest::newRow("group names are exact") << QStringList{"Board-A"} << QStringList() << false;
        QTest::newRow("implicit all") << QStringList{"all"} << QStringList() << true;
        QTest::newRow("implicit name group") << QStringList{"name:board-a/Docs"} << QStringList() << true;
        QTest::newRow("pattern on the name, other case") << QStringList() << QStringList{"DOCS"} << true;
        // Patterns are regular expressions tried against the path as well as the name.
        QTest::newRow("pattern on the path") << QStringList() << QStringList{"a docs$"} << true;
        QTest::newRow("expression") << QStringList() << QStringList{"^board-[ab]/"} << true;
        QTest::newRow("no match") << QStringList() << QStringList{"sdk"} << false;
        // "a/d(" is not a valid expression, so it is matched as plain text, and neither the name
        // nor the path contains it.
        QTest::newRow("invalid expression matched as text") << QStringList() << QStringList{"a/d("} << false;
        QTest::newRow("group and pattern both needed") << QStringList{"board-b"} << QStringList{"docs"} << false;
        QTest::newRow("implicit path group") << QStringList{"path:boards/a docs"} << QStringList() << true;
        QTest::newRow("implicit name group of another project") << QStringList{"name:board-a"} << QStringList() << false;
        // "default" includes the project, then "-docs" excludes it; the later entry decides.
        QTest::newRow("a leading dash excludes the group") << QStringList{"default,-docs"} << QStringList() << false;
        QTest::newRow("excluding a group the project lacks") << QStringList{"default,-board-b"} << QStringList() << true;
        QTest::newRow("the last entry that concerns the project decides")
            << QStringList{"-docs,board-a"} << QStringList() << true;
        // Entries from several -g values are read as one sequence, so "-board-a" after "all"
        // excludes the project.
        QTest::newRow("excluded in a later -g value") << QStringList{"all", "-board-a"} << QStringList() << false;
        // With only exclusions, nothing includes the project in the first place.
        QTest::newRow("exclusions alone match nothing") << QStringList{"-board-b"} << QStringList() << false;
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
        // "B(OL" is not a valid expression; as plain text compared without case, it is found in
        // "lib(old".
        filter.setPatterns({QStringLiteral("B(OL")});
        QVERIFY(filter.matches(project));
    }

    void listLine()
    {
        RepoProject project;
        project.name = QStringLiteral("board-a/examples");
        project.path = QStringLiteral("board-a/example code");
        project.fetch = QStringLiteral("file:///r");
        // The line is "PATH :,: NAME :,: URL", with the URL made from the fetch, "/", and the
        // name.
        QCOMPARE(formatListLine(project),
                 QStringLiteral("board-a/example code :,: board-a/examples :,: file:///r/board-a/examples"));
    }
};

// The tests need no application object.
QTEST_APPLESS_MAIN(TestRepoManifest)
#include "tst_repomanifest.moc"
