/*
 * Checks GitConfigFile against the git command line. Each row writes a config file into one
 * temporary directory, asks git for a key with system and global configuration shut off, then
 * loads the same file with GitConfigFile and compares the two answers, null included. Files that
 * git refuses, or that pull values from other files, go straight to parse(), which must reject
 * them, leave isSupported() false and answer with null. The writing side is checked the other way
 * round: sectionHeader() and quotedValue() build a file that both git and load() must read back as
 * the original string.
 */
#include "gitconfigfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The configuration reader against git itself: for every file git reads,
// the same value (or the same absence); what it does not follow, it says so.
class TestGitConfigFile : public QObject
{
    Q_OBJECT
private:
    // One directory for the whole test object: every row writes to the same path inside it, and
    // the file is truncated before each write.
    QTemporaryDir m_dir;

    QString writeConfig(const QByteArray &text)
    {
        const QString path = m_dir.filePath(QStringLiteral("config"));
        QFile file(path);
        // QVERIFY expands to a bare return, which does not compile in a function returning
        // QString, so it sits in a lambda; a failed open still records the failure, and the path
        // is returned anyway.
        [&] { QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate)); }();
        file.write(text);
        return path;
    }
    // `git config --file FILE --get KEY`: the value, or a null string when git
    // finds none. Only the file counts, never the caller's own configuration.
    static QString gitValue(const QString &file, const QString &key, bool *gitReadsIt)
    {
        QProcess git;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these two settings, a system or user file on the machine running the tests could
        // change what git prints.
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QProcess::nullDevice());
        git.setProcessEnvironment(environment);
        git.start(QStringLiteral("git"), {QStringLiteral("config"), QStringLiteral("--file"), file,
                                          QStringLiteral("--get"), key});
        // A timeout of -1 waits as long as git takes; only the exit code and stdout are read
        // afterwards.
        git.waitForFinished(-1);
        *gitReadsIt = git.exitCode() == 0 || git.exitCode() == 1; // 1: no such key
        // Exit code 1 also ends here with a null string, which readsAsGitReads treats as "not set"
        // and which the reader must then match.
        if (git.exitCode() != 0)
            return QString();
        QByteArray output = git.readAllStandardOutput();
        output.chop(1); // the line end git adds
        return QString::fromUtf8(output);
    }

private slots:
    // Rows hold only the file text and the key, because the expected value is asked of git at run
    // time. Each row therefore covers a piece of syntax without restating git's rules.
    void readsAsGitReads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("as git clone writes it")
            << QByteArray("[core]\n\trepositoryformatversion = 0\n\tbare = false\n"
                          "[remote \"origin\"]\n\turl = file:///tmp/remote/zqd_resource_manifest\n"
                          "\tfetch = +refs/heads/*:refs/remotes/origin/*\n")
            << "remote.origin.url";
        QTest::newRow("section and key in any case")
            << QByteArray("[REMOTE \"origin\"]\n\tURL = https://host/a\n") << "Remote.origin.Url";
        // A quoted subsection is compared with its case intact, so "Origin" does not match the
        // key's "origin" and both readers must report no value.
        QTest::newRow("subsection case counts")
            << QByteArray("[remote \"Origin\"]\n\turl = https://host/a\n") << "remote.origin.url";
        // In the old [section.sub] form the subsection is lowered, so "Origin" here does match
        // "origin".
        QTest::newRow("old-style subsection is lower case")
            << QByteArray("[remote.Origin]\n\turl = https://host/a\n") << "remote.origin.url";
        QTest::newRow("the last value wins")
            << QByteArray("[remote \"origin\"]\n\turl = https://a\n[remote \"origin\"]\n\turl = https://b\n")
            << "remote.origin.url";
        // One value mixing a leading quoted part with spaces, comment characters inside and
        // outside quotes, an escaped quote, an escaped backslash and a \t escape.
        QTest::newRow("quotes, escapes and comments")
            << QByteArray("[remote \"origin\"] ; after a header\n"
                          "\turl = \"  https://h/a b\" ; c\\\"d # not a comment: \"#;\" \\\\ \\t end \n")
            << "remote.origin.url";
        QTest::newRow("inner blanks fold to one space each, outer ones go")
            << QByteArray("[remote \"origin\"]\n\turl =   a \t b  \n") << "remote.origin.url";
        QTest::newRow("continued line")
            << QByteArray("[remote \"origin\"]\n\turl = https://host/\\\nrepo\n") << "remote.origin.url";
        QTest::newRow("CR LF and a byte order mark")
            << QByteArray("\xef\xbb\xbf[remote \"origin\"]\r\n\turl = https://host/a\r\n") << "remote.origin.url";
        QTest::newRow("key on the header line")
            << QByteArray("[remote \"origin\"] url = https://host/a\n") << "remote.origin.url";
        QTest::newRow("escaped quote in a subsection")
            << QByteArray("[remote \"o\\\"r\"]\n\turl = https://host/a\n") << "remote.o\"r.url";
        QTest::newRow("not set") << QByteArray("[remote \"upstream\"]\n\turl = https://host/a\n") << "remote.origin.url";
        // A key with no "=" at all: whatever git prints for it, empty or nothing, the reader must
        // give the same.
        QTest::newRow("set without a value") << QByteArray("[remote \"origin\"]\n\turl\n") << "remote.origin.url";
        QTest::newRow("UTF-8 value") << QByteArray("[remote \"origin\"]\n\turl = /srv/资料/manifest\n")
                                     << "remote.origin.url";
    }
    void readsAsGitReads()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        const QString path = writeConfig(text);
        bool gitReadsIt = false;
        const QString expected = gitValue(path, key, &gitReadsIt);
        // If git rejected the row's file, the row itself is wrong, so the test fails before the
        // reader is tried.
        QVERIFY(gitReadsIt);
        GitConfigFile config;
        QVERIFY(config.load(path));
        QCOMPARE(config.value(key), expected);
        // QCOMPARE counts a null and an empty QString as equal, so the "not set" case needs its
        // own isNull() check.
        if (expected.isNull()) // not set: the caller must see that it is not
            QVERIFY(config.value(key).isNull());
    }

    // Files git refuses, or whose values come from elsewhere too: the reader
    // says so and the caller asks git.
    void notSupported_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The first three rows make values depend on other files; the rest are syntax git refuses.
        QTest::newRow("include") << QByteArray("[include]\n\tpath = other\n[remote \"origin\"]\n\turl = a\n");
        QTest::newRow("conditional include") << QByteArray("[includeIf \"gitdir:/x/\"]\n\tpath = other\n");
        QTest::newRow("per-worktree configuration") << QByteArray("[extensions]\n\tworktreeConfig = true\n");
        QTest::newRow("unknown escape") << QByteArray("[remote \"origin\"]\n\turl = a\\qb\n");
        QTest::newRow("unclosed quote") << QByteArray("[remote \"origin\"]\n\turl = \"a\n");
        QTest::newRow("unclosed header") << QByteArray("[remote \"origin\"\n\turl = a\n");
        QTest::newRow("key before any section") << QByteArray("url = a\n");
    }
    void notSupported()
    {
        QFETCH(QByteArray, text);
        GitConfigFile config;
        // parse() takes the bytes directly, so these rows need neither a file on disk nor a git
        // run.
        QVERIFY(!config.parse(text));
        QVERIFY(!config.isSupported());
        // After a refusal no key has a value, so a caller cannot take part of a parsed file for a
        // result.
        QVERIFY(config.value(QStringLiteral("remote.origin.url")).isNull());
    }

    // What the tool writes, git reads back exactly.
    void writtenValuesReadBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("address") << "file:///tmp/remote/board-a/docs";
        QTest::newRow("comment characters and quotes") << "https://h/a;b#c\"d\\e";
        QTest::newRow("blanks at both ends and inside") << "  a\t b  ";
        QTest::newRow("CJK") << "/srv/资料/sdk";
    }
    void writtenValuesReadBack()
    {
        QFETCH(QString, value);
        // The subsection o"r\g holds both a quote and a backslash, the two characters that must be
        // escaped inside a quoted subsection name.
        const QByteArray text = GitConfigFile::sectionHeader(QStringLiteral("remote"), QStringLiteral("o\"r\\g"))
                              + "\n\turl = " + GitConfigFile::quotedValue(value) + '\n';
        const QString path = writeConfig(text);
        bool gitReadsIt = false;
        // git reads the written text first, so a mismatch here points at the writer, not at
        // GitConfigFile's reader.
        QCOMPARE(gitValue(path, QStringLiteral("remote.o\"r\\g.url"), &gitReadsIt), value);
        GitConfigFile config;
        QVERIFY(config.load(path));
        QCOMPARE(config.value(QStringLiteral("remote.o\"r\\g.url")), value);
    }
};

// Creates a QCoreApplication without a GUI for the QProcess runs.
QTEST_GUILESS_MAIN(TestGitConfigFile)
#include "tst_gitconfigfile.moc"
