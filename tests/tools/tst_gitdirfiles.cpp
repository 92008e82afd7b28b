/*
 * Checks GitDirFiles, which reads and writes files inside a git directory itself, against git run
 * on repositories that RepoFixture builds. init() gives every test function a fresh temporary
 * directory and a standard fixture inside it. fetchedGitDir() adds a bare repository with fetched
 * remote branches and a tag. Most tests take their expected answer from git itself: HEAD's branch,
 * a ref's object, or whether a fetch, checkout and fsck succeed through a linked git directory.
 * maintenanceThresholds instead lays out empty object and pack files by hand and checks only the
 * counting rule.
 */
#include "gitdirfiles.h"
#include "repofixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <memory>

// The git directory files the repository tool reads and writes itself,
// against git on the fixture's repositories.
class TestGitDirFiles : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so init() can replace both for every test function; the fixture builds its
    // repositories under this directory's path.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RepoFixture> m_fixture;

    // With exitCode given, a failing git is the caller's to judge; without it, a nonzero exit
    // records a test failure carrying git's stderr, and the trimmed stdout is still returned.
    static QByteArray git(const QStringList &arguments, int *exitCode = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QProcess::nullDevice());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("git"), arguments);
        process.waitForFinished(-1);
        if (exitCode)
            *exitCode = process.exitCode();
        else
            [&] { QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData()); }();
        // trimmed() drops git's final newline, so a hash or branch name compares as it is.
        return process.readAllStandardOutput().trimmed();
    }
    // A git directory with the standard fixture's board-a/docs fetched into
    // refs/remotes/origin/ and a tag.
    QString fetchedGitDir()
    {
        const QString gitDir = m_dir->filePath(QStringLiteral("fetched.git"));
        git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), gitDir});
        const QString url = m_fixture->projectUrl(QStringLiteral("board-a/docs"));
        // The refspec stores every fetched branch as a loose ref under refs/remotes/origin/, which
        // is the unpacked case the ref tests start from.
        git({QStringLiteral("--git-dir=") + gitDir, QStringLiteral("fetch"), QStringLiteral("-q"), url,
             QStringLiteral("+refs/heads/*:refs/remotes/origin/*")});
        // A lightweight tag on origin/master, giving the ref tests a refs/tags/ entry to pack.
        git({QStringLiteral("--git-dir=") + gitDir, QStringLiteral("tag"), QStringLiteral("v1"),
             QStringLiteral("refs/remotes/origin/master")});
        return gitDir;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fixture = std::make_unique<RepoFixture>(m_dir->path());
        QVERIFY2(m_fixture->buildStandard(), qPrintable(m_fixture->errorString()));
    }

    void headBranchAsGitNamesIt_data()
    {
        QTest::addColumn<QStringList>("setUp"); // git arguments run in the manifest clone
        QTest::addColumn<bool>("onABranch");
        QTest::newRow("the cloned branch") << QStringList() << true;
        QTest::newRow("another branch") << QStringList{"checkout", "-q", "-b", "feature/x"} << true;
        // --detach makes HEAD hold a commit rather than a branch, so symbolic-ref fails and
        // headBranch must give null.
        QTest::newRow("detached") << QStringList{"checkout", "-q", "--detach"} << false;
    }
    void headBranchAsGitNamesIt()
    {
        QFETCH(QStringList, setUp);
        QFETCH(bool, onABranch);
        const QString clone = m_dir->filePath(QStringLiteral("manifests"));
        git({QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("-b"),
             QLatin1String(RepoFixture::kManifestBranch), m_fixture->manifestUrl(), clone});
        if (!setUp.isEmpty())
            git(QStringList{QStringLiteral("-C"), clone} + setUp);
        int exitCode = 0;
        // --short strips refs/heads/, so for the second row git gives "feature/x", the form
        // headBranch must return.
        const QString expected = QString::fromUtf8(git({QStringLiteral("-C"), clone, QStringLiteral("symbolic-ref"),
                                                        QStringLiteral("--short"), QStringLiteral("-q"),
                                                        QStringLiteral("HEAD")},
                                                       &exitCode));
        // Checks the setup itself: symbolic-ref succeeds exactly when HEAD is on a branch.
        QCOMPARE(exitCode == 0, onABranch);
        // headBranch gets the clone's .git directory, not its working tree.
        QCOMPARE(GitDirFiles::headBranch(clone + QStringLiteral("/.git")), onABranch ? expected : QString());
    }

    void refValueAsGitResolvesIt_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::addColumn<QString>("ref");
        QTest::newRow("loose branch") << false << "refs/remotes/origin/master";
        QTest::newRow("packed branch") << true << "refs/remotes/origin/master";
        QTest::newRow("packed tag") << true << "refs/tags/v1";
        QTest::newRow("missing") << false << "refs/remotes/origin/nothing";
        QTest::newRow("missing when packed") << true << "refs/remotes/origin/nothing";
    }
    void refValueAsGitResolvesIt()
    {
        QFETCH(bool, packed);
        QFETCH(QString, ref);
        const QString gitDir = fetchedGitDir();
        if (packed) {
            // pack-refs --all moves every ref, tags and remote branches alike, into packed-refs
            // and deletes the loose files. The check below proves the packed rows really read
            // packed-refs.
            git({QStringLiteral("--git-dir=") + gitDir, QStringLiteral("pack-refs"), QStringLiteral("--all")});
            QVERIFY(!QFileInfo::exists(gitDir + QStringLiteral("/refs/remotes/origin/master")));
        }
        int exitCode = 0;
        // For a missing ref, --verify -q prints nothing and exits nonzero, which maps to the null
        // string refValue must give.
        const QString expected = QString::fromUtf8(git({QStringLiteral("--git-dir=") + gitDir,
                                                        QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                                        QStringLiteral("-q"), ref},
                                                       &exitCode));
        QCOMPARE(GitDirFiles::refValue(gitDir, ref), exitCode == 0 ? expected : QString());
    }

    // A loose ref written after packing overrides the packed one, as in git.
    void looseRefOverridesPacked()
    {
        const QString gitDir = fetchedGitDir();
        git({QStringLiteral("--git-dir=") + gitDir, QStringLiteral("pack-refs"), QStringLiteral("--all")});
        // Any object id other than the packed one would do; v1's tree exists in the repository, so
        // update-ref accepts it and the two values are sure to differ.
        const QByteArray tree = git({QStringLiteral("--git-dir=") + gitDir, QStringLiteral("rev-parse"),
                                          QStringLiteral("refs/tags/v1^{tree}")});
        // update-ref writes a loose file and leaves packed-refs holding the old commit, so only a
        // reader that prefers the loose file returns the tree.
        git({QStringLiteral("--git-dir=") + gitDir, QStringLiteral("update-ref"),
             QStringLiteral("refs/remotes/origin/master"), QString::fromLatin1(tree)});
        QCOMPARE(GitDirFiles::refValue(gitDir, QStringLiteral("refs/remotes/origin/master")),
                 QString::fromLatin1(tree));
    }

    // git's thresholds without configuration: more than 27 loose objects in
    // objects/17 (6,700 estimated over all 256 folders), more than 50 packs
    // that are not kept.
    void maintenanceThresholds_data()
    {
        QTest::addColumn<int>("looseIn17");
        QTest::addColumn<int>("packs");
        QTest::addColumn<int>("keptPacks");
        QTest::addColumn<bool>("due");
        QTest::newRow("fresh") << 0 << 0 << 0 << false;
        // The rule is "more than", so 27 is not due and 28 is; the same holds for 50 and 51 packs.
        QTest::newRow("loose at the threshold") << 27 << 0 << 0 << false;
        QTest::newRow("loose over it") << 28 << 0 << 0 << true;
        QTest::newRow("packs at the limit") << 0 << 50 << 0 << false;
        QTest::newRow("packs over it") << 0 << 51 << 0 << true;
        // One of 51 packs carries a .keep file, which leaves 50 counted: at the limit, so not due.
        QTest::newRow("kept packs do not count") << 0 << 51 << 1 << false;
    }
    void maintenanceThresholds()
    {
        QFETCH(int, looseIn17);
        QFETCH(int, packs);
        QFETCH(int, keptPacks);
        QFETCH(bool, due);
        // Only the objects layout is made, with no git init, so the count works on file names
        // alone and needs no valid repository.
        const QString objects = m_dir->filePath(QStringLiteral("g.git/objects"));
        QVERIFY(QDir().mkpath(objects + QStringLiteral("/17")) && QDir().mkpath(objects + QStringLiteral("/pack")));
        const auto touch = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly);
        };
        for (int i = 0; i < looseIn17; ++i)
            QVERIFY(touch(objects + QStringLiteral("/17/%1").arg(i, 38, 16, QLatin1Char('0'))));
        QVERIFY(touch(objects + QStringLiteral("/17/not-an-object"))); // never counted
        for (int i = 0; i < packs; ++i) {
            // Each pack is "pack-" with 40 hex digits and gets both .pack and .idx; the first
            // keptPacks of them also get .keep.
            const QString pack = objects + QStringLiteral("/pack/pack-%1").arg(i, 40, 16, QLatin1Char('0'));
            QVERIFY(touch(pack + QStringLiteral(".pack")) && touch(pack + QStringLiteral(".idx")));
            if (i < keptPacks)
                QVERIFY(touch(pack + QStringLiteral(".keep")));
        }
        QCOMPARE(GitDirFiles::maintenanceMayBeDue(m_dir->filePath(QStringLiteral("g.git"))), due);
    }

    // The git directory made in one step is one git works with: its remote,
    // a fetch into the shared objects and a checkout through it.
    void linkedGitDirWorksWithGit()
    {
        const QString store = m_dir->filePath(QStringLiteral("objects/board-a/docs.git"));
        const QString gitDir = m_dir->filePath(QStringLiteral("projects/board-a/docs.git"));
        QString error;
        // The store is a plain bare repository; git itself must confirm it is bare.
        QVERIFY2(GitDirFiles::createBareRepository(store, &error), qPrintable(error));
        QCOMPARE(git({QStringLiteral("--git-dir=") + store, QStringLiteral("rev-parse"),
                      QStringLiteral("--is-bare-repository")}),
                 QByteArray("true"));
        QVERIFY(QDir().mkpath(QFileInfo(gitDir).path()));
        const QString url = m_fixture->projectUrl(QStringLiteral("board-a/docs"));
        // The objects path is given relative to the new git directory, as QDir::relativeFilePath
        // computes it from gitDir to the store.
        QVERIFY2(GitDirFiles::createLinkedGitDir(gitDir, QDir(gitDir).relativeFilePath(store + QStringLiteral("/objects")),
                                                 QStringLiteral("origin"), url, &error),
                 qPrintable(error));
        // A second call on the same path must fail rather than overwrite, and its error must name
        // the path and the system's text for EEXIST.
        QVERIFY(!GitDirFiles::createLinkedGitDir(gitDir, QStringLiteral("x"), QStringLiteral("origin"), url, &error));
        QVERIFY2(error.contains(gitDir) && error.contains(QString::fromLocal8Bit(std::strerror(EEXIST))),
                 qPrintable(error));

        const QString gitDirArgument = QStringLiteral("--git-dir=") + gitDir;
        QCOMPARE(git({gitDirArgument, QStringLiteral("config"), QStringLiteral("--get"),
                      QStringLiteral("remote.origin.url")}),
                 url.toUtf8());
        // The linked directory must not be bare and must set core.filemode, so git can check out
        // into a separate work tree with it.
        QCOMPARE(git({gitDirArgument, QStringLiteral("rev-parse"), QStringLiteral("--is-bare-repository")}),
                 QByteArray("false"));
        QCOMPARE(git({gitDirArgument, QStringLiteral("config"), QStringLiteral("--get"), QStringLiteral("core.filemode")}),
                 QByteArray("true"));
        git({gitDirArgument, QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
        const QString checkout = m_dir->filePath(QStringLiteral("checkout"));
        QVERIFY(QDir().mkpath(checkout));
        // The work tree is passed on the command line, so the linked git directory does not need
        // to record one.
        git({gitDirArgument, QStringLiteral("--work-tree=") + checkout, QStringLiteral("checkout"), QStringLiteral("-q"),
             QStringLiteral("--detach"), QStringLiteral("refs/remotes/origin/master"), QStringLiteral("--")});
        QVERIFY(QFileInfo(checkout + QStringLiteral("/README.md")).isFile());
        // The objects went to the shared store.
        QVERIFY(QFileInfo(gitDir + QStringLiteral("/objects")).isSymLink());
        QVERIFY(!QDir(store + QStringLiteral("/objects")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        git({QStringLiteral("--git-dir=") + gitDir, QStringLiteral("fsck"), QStringLiteral("--no-progress")});
    }
};

QTEST_GUILESS_MAIN(TestGitDirFiles)
#include "tst_gitdirfiles.moc"
