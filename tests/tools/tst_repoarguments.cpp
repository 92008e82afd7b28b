/*
 * Tests the command-line parser RepoArguments and the CrlfConverter. For each accepted command
 * line, the parsed fields that are set are flattened into a one-line summary, so a single
 * comparison checks every field and any unexpectedly set field shows up as an extra word. Rejected
 * lines must come back as Command::Invalid with an error text. The converter is fed chunk by chunk
 * through one instance, so a CR ending one chunk and an LF starting the next must still come out
 * as a single CR LF.
 */
#include "crlfconverter.h"
#include "repoarguments.h"

#include <QtTest>

using Command = RepoArguments::Command;
// Registers the enum so QFETCH can carry it in a data column.
Q_DECLARE_METATYPE(RepoArguments::Command)

class TestRepoArguments : public QObject
{
    Q_OBJECT
private slots:
    void commandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("summary"); // fields that matter, see below

        // Short options "-u" and "-b" set the URL and branch. "--no-clone-bundle" is accepted but
        // has no field in the summary.
        QTest::newRow("init as the manifest dialog sends it")
            << QStringList{"init", "-u", "file:///m", "-b", "master_gitee_en", "--no-clone-bundle"}
            << Command::Init << "url=file:///m branch=master_gitee_en";
        // Long options are accepted both as "--name=value" and as "--name value".
        QTest::newRow("init with long options and =")
            << QStringList{"init", "--manifest-url=https://h/m", "--manifest-branch", "b"}
            << Command::Init << "url=https://h/m branch=b";
        // A project argument that contains a blank stays a single project.
        QTest::newRow("sync as the runner sends it")
            << QStringList{"sync", "--detach", "--force-sync", "--no-repo-verify", "--no-clone-bundle", "a b/c"}
            << Command::Sync << "detach force projects=a b/c";
        QTest::newRow("list of a group's names") << QStringList{"list", "-n", "-g", "board-a"} << Command::List
                                                 << "name groups=board-a";
        // After "-r", the dash-led "-dev" is taken as a search pattern rather than as an option.
        QTest::newRow("search text that looks like an option")
            << QStringList{"list", "-a", "-r", "-dev"} << Command::List << "all patterns=-dev";
        // After "--", "-x" is taken as a project name.
        QTest::newRow("double dash ends the options")
            << QStringList{"list", "--", "-x"} << Command::List << "projects=-x";
        QTest::newRow("help") << QStringList{"--help"} << Command::Help << "";
    }
    void commandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Command, command);
        QFETCH(QString, summary);
        const RepoArguments parsed = RepoArguments::parse(arguments);
        QCOMPARE(parsed.command, command);
        // Fields are added in a fixed order and joined by blanks; the sync row yields "detach
        // force projects=a b/c".
        QStringList fields;
        if (!parsed.manifestUrl.isEmpty())
            fields << "url=" + parsed.manifestUrl;
        if (!parsed.manifestBranch.isEmpty())
            fields << "branch=" + parsed.manifestBranch;
        if (parsed.detach)
            fields << "detach";
        if (parsed.forceSync)
            fields << "force";
        if (parsed.nameOnly)
            fields << "name";
        if (parsed.all)
            fields << "all";
        if (!parsed.groups.isEmpty())
            fields << "groups=" + parsed.groups.join(',');
        if (!parsed.patterns.isEmpty())
            fields << "patterns=" + parsed.patterns.join(',');
        if (!parsed.projects.isEmpty())
            fields << "projects=" + parsed.projects.join(',');
        QCOMPARE(fields.join(' '), summary);
    }

    void invalid_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown command") << QStringList{"upload"};
        // "-a" belongs to list and is refused for sync.
        QTest::newRow("option of another command") << QStringList{"sync", "-a"};
        QTest::newRow("value missing") << QStringList{"list", "-g"};
        // init takes no positional arguments, so "extra" makes the whole line invalid.
        QTest::newRow("init with a stray argument") << QStringList{"init", "-u", "x", "extra"};
    }
    void invalid()
    {
        QFETCH(QStringList, arguments);
        const RepoArguments parsed = RepoArguments::parse(arguments);
        QCOMPARE(parsed.command, Command::Invalid);
        QVERIFY(!parsed.error.isEmpty());
    }

    void lineEnds_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("line feeds become CR LF") << QList<QByteArray>{"a\nb\n"} << QByteArray("a\r\nb\r\n");
        // A lone CR is kept, so progress lines still overwrite themselves in place.
        QTest::newRow("progress carriage returns stay")
            << QList<QByteArray>{"Receiving:  50% (1/2)\rReceiving: 100% (2/2), done.\n"}
            << QByteArray("Receiving:  50% (1/2)\rReceiving: 100% (2/2), done.\r\n");
        QTest::newRow("CR LF is not doubled") << QList<QByteArray>{"a\r\n"} << QByteArray("a\r\n");
        // The converter remembers a CR at the end of a chunk, so the LF opening the next chunk
        // gets no second CR.
        QTest::newRow("CR LF split between chunks") << QList<QByteArray>{"a\r", "\nb"} << QByteArray("a\r\nb");
        // An LF opening a chunk whose predecessor did not end in CR still gets its CR.
        QTest::newRow("LF at the start of a chunk") << QList<QByteArray>{"a", "\n"} << QByteArray("a\r\n");
        QTest::newRow("empty lines") << QList<QByteArray>{"\n\n"} << QByteArray("\r\n\r\n");
    }
    void lineEnds()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QByteArray, expected);
        // One converter serves every chunk, because it carries state from one call to the next.
        CrlfConverter converter;
        QByteArray result;
        for (const QByteArray &chunk : chunks)
            result += converter.convert(chunk);
        QCOMPARE(result, expected);
    }
};

// The tests need no application object.
QTEST_APPLESS_MAIN(TestRepoArguments)
#include "tst_repoarguments.moc"
