// Projects inside other projects: the order a sync takes them in, the
// outer projects' revisions that would write over an inner place, and the
// exclusion of inner places from the outer project's git.

#include "projectnesting.h"
#include "repomanifest.h"
#include "repoproject.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a project that has only a path and a name. When no name is given, the path doubles as the
// name, so nesting tests can work with paths alone and error messages still have a name to print;
// projectAt("a") gives path "a" and name "a".
RepoProject projectAt(const QString &path, const QString &name = QString())
{
    RepoProject project;
    project.path = path;
    project.name = name.isEmpty() ? path : name;
    return project;
}

// Keeps the given order, so comparing with a QStringList checks both which projects came back and
// the order they came in.
QStringList pathsOf(const QVector<RepoProject> &projects)
{
    QStringList paths;
    for (const RepoProject &project : projects)
        paths << project.path;
    return paths;
}

// The pointers point into the elements of the caller's vector. They stay valid only while that
// vector lives unchanged, which is why every caller passes a named local vector that outlives the
// call.
QVector<const RepoProject *> pointersTo(const QVector<RepoProject> &projects)
{
    QVector<const RepoProject *> pointers;
    for (const RepoProject &project : projects)
        pointers << &project;
    return pointers;
}

// One 40-character object id shared by every fake tree entry. The tests look only at mode, type
// and path, so no result depends on this field.
const QByteArray kObject = "0123456789abcdef0123456789abcdef01234567";

// Formats one record the way `git ls-tree -z` prints it: "<mode> <type> <object>", a tab, the
// path, then a NUL in place of a newline. Records can be appended to each other to form a whole
// listing.
QByteArray entry(const char *mode, const char *type, const char *path)
{
    return QByteArray(mode) + ' ' + type + ' ' + kObject + '\t' + path + '\0';
}

} // namespace

class TestProjectNesting : public QObject
{
    Q_OBJECT

private slots:
    // In the expected lists an outer project is taken from its place and put just ahead of the
    // first of its inner projects, and the rest keep their relative order; in "q, a/b, r, a", "a"
    // moves in front of "a/b" and "r" stays last.
    void outerFirst_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("unrelated projects keep their order") << QStringList{"b", "a", "c/d"} << QStringList{"b", "a", "c/d"};
        QTest::newRow("inner named first") << QStringList{"a/b", "a"} << QStringList{"a", "a/b"};
        QTest::newRow("three levels backwards") << QStringList{"a/b/c", "a/b", "a"} << QStringList{"a", "a/b", "a/b/c"};
        QTest::newRow("folders between them") << QStringList{"x/y/z", "x"} << QStringList{"x", "x/y/z"};
        QTest::newRow("others stay where they were")
            << QStringList{"q", "a/b", "r", "a"} << QStringList{"q", "a", "a/b", "r"};
        // Nesting goes by whole path components, so "a" holds neither "ab/c" nor "a-b". Only "ab"
        // moves, to stand just before "ab/c".
        QTest::newRow("names sharing a beginning are not inside")
            << QStringList{"ab/c", "a", "a-b", "ab"} << QStringList{"ab", "ab/c", "a", "a-b"};
        QTest::newRow("the outermost of several comes first")
            << QStringList{"a/b/c", "a", "a/b"} << QStringList{"a", "a/b", "a/b/c"};
    }
    // Every project is named after its path, so only the resulting order of paths is compared.
    void outerFirst()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, ordered);
        QVector<RepoProject> targets;
        for (const QString &path : given)
            targets << projectAt(path);
        QCOMPARE(pathsOf(ProjectNesting::outerFirst(targets)), ordered);
    }

    // The lookalike paths "ab", "a-b" and "a.b/x" sit beside "a" to show that innerOf matches
    // whole components and not a shared beginning of characters.
    void innerOfAManifestsProjects()
    {
        QByteArray xml = "<manifest><remote name=\"origin\" fetch=\".\"/><default remote=\"origin\" revision=\"m\"/>";
        for (const char *path : {"b", "a/b/c", "ab", "a", "a-b", "a.b/x", "a/b", "a/d/e"})
            xml += "<project name=\"n/" + QByteArray(path) + "\" path=\"" + path + "\"/>";
        RepoManifest manifest;
        QVERIFY2(manifest.parse(xml + "</manifest>", QStringLiteral("file:///r/m")), qPrintable(manifest.errorString()));
        const ProjectNesting nesting(manifest);
        const auto innerPaths = [&](const QString &path) {
            QStringList paths;
            for (const RepoProject *inner : nesting.innerOf(projectAt(path)))
                paths << inner->path;
            return paths;
        };
        // "a" collects every level below it, grandchildren included. Results come in path order,
        // not declaration order: "a/b/c" is declared before "a/b" yet listed after it.
        QCOMPARE(innerPaths("a"), QStringList({"a/b", "a/b/c", "a/d/e"}));
        QCOMPARE(innerPaths("a/b"), QStringList({"a/b/c"}));
        // No project is declared at "a/d", yet a free-standing project there still gets "a/d/e";
        // innerOf does not need its argument to be one of the manifest's projects.
        QCOMPARE(innerPaths("a/d"), QStringList({"a/d/e"}));
        // "ab" has nothing inside, because "a.b/x" and "a-b" share characters with it but no
        // component. "b" has nothing inside either, because "a/b" ends in b but lies under "a".
        QCOMPARE(innerPaths("ab"), QStringList());
        QCOMPARE(innerPaths("b"), QStringList());
    }

    // `git ls-tree -z -t` output of the outer revision at layers/oe, with
    // poky/bitbake at layers/oe/bitbake and meta-sub at layers/oe/meta/sub.
    void treeConflict_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QString>("found"); // in the error; empty: no conflict
        // An empty listing conflicts with nothing. A tree at "meta" is the folder the checkout of
        // meta/sub needs anyway.
        QTest::newRow("nothing there") << QByteArray() << "";
        QTest::newRow("a folder on the way") << entry("040000", "tree", "meta") << "";
        // "bitbake2" and "me" only begin like the inner places, so they match neither of them.
        QTest::newRow("names sharing a beginning")
            << entry("100644", "blob", "bitbake2") + entry("100644", "blob", "me") << "";
        // The whole message is spelled out once here: the kind of entry, the place, the inner
        // project, and that the outer project is not checked out while the inner one is left
        // alone. The other rows compare only the message's opening.
        QTest::newRow("a file at the place")
            << entry("040000", "tree", "meta") + entry("100644", "blob", "bitbake")
            << "has a file at layers/oe/bitbake, the place of poky/bitbake; poky/oe-core is not checked out, "
               "and poky/bitbake is left as it is";
        // Mode 100755 is an executable file, 120000 a symbolic link and 160000 a submodule (commit
        // entry), as git's tree modes go. Each is reported with its own kind of entry.
        QTest::newRow("an executable file") << entry("100755", "blob", "bitbake") << "has a file at layers/oe/bitbake";
        QTest::newRow("a link at the place") << entry("120000", "blob", "bitbake")
                                             << "has a symbolic link at layers/oe/bitbake";
        QTest::newRow("a folder at the place") << entry("040000", "tree", "bitbake") << "has a folder at layers/oe/bitbake";
        QTest::newRow("a submodule at the place") << entry("160000", "commit", "meta/sub")
                                                  << "has a submodule at layers/oe/meta/sub, the place of meta-sub";
        // A link at "meta" conflicts even though "meta/sub" is absent from the listing, because it
        // stands on the way to an inner place. A tree at the same spot (row "a folder on the way")
        // does not conflict.
        QTest::newRow("a link on the way")
            << entry("120000", "blob", "meta")
            << "has a symbolic link at layers/oe/meta, on the way to meta-sub at layers/oe/meta/sub";
    }
    void treeConflict()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QString, found);
        const RepoProject outer = projectAt(QStringLiteral("layers/oe"), QStringLiteral("poky/oe-core"));
        const QVector<RepoProject> inner{projectAt(QStringLiteral("layers/oe/bitbake"), QStringLiteral("poky/bitbake")),
                                         projectAt(QStringLiteral("layers/oe/meta/sub"), QStringLiteral("meta-sub"))};
        // treePaths gives each inner place relative to the outer path, plus every folder on the
        // way to one ("meta" for "meta/sub"). These are the listing entries that treeConflict
        // examines.
        QCOMPARE(ProjectNesting::treePaths(outer, pointersTo(inner)), QStringList({"bitbake", "meta", "meta/sub"}));
        // An empty result means no conflict; otherwise only the opening of the message is compared
        // with the expected text.
        const QString error = ProjectNesting::treeConflict(entries, outer, pointersTo(inner));
        if (found.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.startsWith("the revision of poky/oe-core to check out " + found), qPrintable(error));
    }

    // The tool's block replaces the one it wrote before; the user's lines
    // stay.
    void excludeKeepsTheUsersLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("inner");
        QTest::addColumn<QByteArray>("after"); // BLOCK(x): the tool's block for inner x
        // With no file and nothing inside, the result is an empty file and not an empty block.
        QTest::newRow("no file, nothing inside") << QByteArray() << QStringList() << QByteArray();
        QTest::newRow("no file") << QByteArray() << QStringList{"o/a"} << QByteArray("BLOCK(/a/)");
        // Inner paths are written relative to the outer "o", with a leading and a trailing slash,
        // so "o/b/c" becomes "/b/c/" and matches that one folder from the top.
        QTest::newRow("the user's lines")
            << QByteArray("# mine\n*.o\n") << QStringList{"o/a", "o/b/c"} << QByteArray("# mine\n*.o\nBLOCK(/a/\n/b/c/)");
        // A line break is added after the user's unterminated last line, so "*.o" is not joined to
        // the block's opening line.
        QTest::newRow("the user's last line without a line break")
            << QByteArray("*.o") << QStringList{"o/a"} << QByteArray("*.o\nBLOCK(/a/)");
        // The old block is taken out wherever it stands, and the new one goes at the end, after
        // the user's lines that followed the old one.
        QTest::newRow("a block written before is replaced")
            << QByteArray("*.o\nBLOCK(/old/)*.tmp\n") << QStringList{"o/a"} << QByteArray("*.o\n*.tmp\nBLOCK(/a/)");
        QTest::newRow("the block goes when nothing is inside any more")
            << QByteArray("*.o\nBLOCK(/old/)") << QStringList() << QByteArray("*.o\n");
        QTest::newRow("only the block") << QByteArray("BLOCK(/old/)") << QStringList() << QByteArray();
        // Every copy of the block is removed, and a single new block is written at the end.
        QTest::newRow("blocks copied twice go both")
            << QByteArray("BLOCK(/x/)mine\nBLOCK(/y/)") << QStringList{"o/a"} << QByteArray("mine\nBLOCK(/a/)");
        // Here the opening is followed only by a line shaped like the tool's patterns, and then
        // the file ends. It is read as a block that lost its closing line, so it goes along with
        // "/x/".
        QTest::newRow("a block cut short goes to the end")
            << QByteArray("mine\n# repo: the checkouts of the projects inside this one\n/x/\n") << QStringList{"o/a"}
            << QByteArray("mine\nBLOCK(/a/)");
        // The marker text inside a longer line is not an opening line, so nothing is removed.
        QTest::newRow("the markers within a line are the user's")
            << QByteArray("x # repo: the checkouts of the projects inside this one\n") << QStringList()
            << QByteArray("x # repo: the checkouts of the projects inside this one\n");
        // Only the opening line, the tool's patterns and the closing line
        // make a block: the user's own line equal to the opening stays, and
        // so does what follows it.
        const QByteArray opening = "# repo: the checkouts of the projects inside this one";
        // The user's opening-like line is followed by nothing of the tool's, so it stays; a line
        // break is added before the new block.
        QTest::newRow("the user's last line equal to the opening, without a line break")
            << opening << QStringList{"o/a"} << opening + "\nBLOCK(/a/)";
        QTest::newRow("the user's line equal to the opening, with the user's lines after it")
            << "mine\n" + opening + "\n*.o\n" << QStringList{"o/a"} << "mine\n" + opening + "\n*.o\nBLOCK(/a/)";
        // Two opening lines in a row: the first is followed by another opening rather than a
        // pattern, so it stays the user's. Only the second starts the block that gets replaced.
        QTest::newRow("the user's line equal to the opening before a block")
            << opening + "\nBLOCK(/old/)" << QStringList{"o/a"} << opening + "\nBLOCK(/a/)";
        QTest::newRow("the user's line equal to the opening, nothing inside")
            << opening + "\n" << QStringList() << opening + "\n";
        // The length is given explicitly so the embedded NUL stays part of the data instead of
        // ending the literal.
        const QByteArray oddBytes("]4 b\x90ob \t\0" "4 b\x90\n", 15);
        // Arbitrary bytes, including a NUL, must pass through byte for byte ahead of a line that
        // only resembles the opening.
        QTest::newRow("odd bytes and a NUL, then a line equal to the opening")
            << oddBytes + opening << QStringList{"o/a", "o/b"} << oddBytes + opening + "\nBLOCK(/a/\n/b/)";
    }
    void excludeKeepsTheUsersLines()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, inner);
        QFETCH(QByteArray, after);
        // Expands the BLOCK(...) shorthand in both the input and the expected output. "BLOCK("
        // becomes the opening line, and each ")" becomes a line break plus the closing line, so
        // BLOCK(/a/) reads "<opening>\n/a/\n# repo: end\n". No row holds any other parenthesis.
        const QByteArray begin = "# repo: the checkouts of the projects inside this one\n";
        const QByteArray end = "# repo: end\n";
        for (QByteArray *text : {&before, &after}) {
            text->replace("BLOCK(", begin);
            text->replace(")", "\n" + end);
        }
        QVector<RepoProject> projects;
        for (const QString &path : inner)
            projects << projectAt(path);
        const RepoProject outer = projectAt(QStringLiteral("o"));
        // The first call checks the conversion from the row's starting text.
        QCOMPARE(ProjectNesting::excludeWithInner(before, outer, pointersTo(projects)), after);
        // Each sync writes the block again: a file as the tool left it stays as it is.
        QCOMPARE(ProjectNesting::excludeWithInner(after, outer, pointersTo(projects)), after);
    }

    // git reads each line as matching that place alone, whatever it holds:
    // blanks (a trailing one too) and wildcards are escaped.
    void excludedPlacesAreExactlyTheInnerOnes()
    {
        // Every name holds a blank, a wildcard, a character class or a leading '#' or '!', which
        // gitignore syntax would read specially if left unescaped.
        const QStringList inner{"plain", "with blank", "trailing ", "star*", "ask?", "[set]", "#hash", "!bang",
                                "deep/er one", "中文"};
        // Each would be matched, and so hidden, by a pattern left unescaped.
        const QStringList others{"withXblank", "trailing", "starry", "asks", "s", "e", "#hashes", "!bangs",
                                 "deep/erXone"};
        // A real repository is made at "<tmp>/o" so the inner projects' "o/..." paths line up with
        // the outer project "o".
        QTemporaryDir dir;
        const QString work = dir.path() + QStringLiteral("/o");
        QProcess git;
        git.start(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), work});
        QVERIFY(git.waitForFinished(-1) && git.exitCode() == 0);
        // Each place gets a file "f", because git status does not report empty folders.
        for (const QString &path : inner + others) {
            QVERIFY(QDir().mkpath(work + QLatin1Char('/') + path));
            QFile file(work + QLatin1Char('/') + path + QStringLiteral("/f"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVector<RepoProject> projects;
        for (const QString &path : inner)
            projects << projectAt(QStringLiteral("o/") + path);
        QFile exclude(work + QStringLiteral("/.git/info/exclude"));
        QVERIFY(exclude.open(QIODevice::WriteOnly));
        // Only the tool's block is written, with no user lines. git reads .git/info/exclude with
        // the same rules as .gitignore.
        exclude.write(ProjectNesting::excludeWithInner(QByteArray(), projectAt(QStringLiteral("o")), pointersTo(projects)));
        exclude.close();

        git.setWorkingDirectory(work);
        // core.quotePath=false keeps the CJK path as raw UTF-8, -z ends each record with a NUL and
        // leaves names unquoted, and -uall lists each untracked file instead of collapsing a
        // folder to one entry.
        git.start(QStringLiteral("git"), {QStringLiteral("-c"), QStringLiteral("core.quotePath=false"),
                                          QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z"),
                                          QStringLiteral("-uall")});
        QVERIFY(git.waitForFinished(-1) && git.exitCode() == 0);
        QStringList untracked;
        // Splitting on NUL leaves an empty piece after the last record, which is skipped.
        for (const QByteArray &line : git.readAllStandardOutput().split('\0')) {
            if (!line.isEmpty())
                untracked << QString::fromUtf8(line);
        }
        // Only the other places' files may show as untracked: every inner place must be hidden,
        // and no other place may be. Both lists are sorted because git's output order is not under
        // test.
        QStringList expected;
        for (const QString &path : others)
            expected << QStringLiteral("?? ") + path + QStringLiteral("/f");
        untracked.sort();
        expected.sort();
        QCOMPARE(untracked, expected);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestProjectNesting)
#include "tst_projectnesting.moc"
