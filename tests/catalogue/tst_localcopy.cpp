// The checks and the deletion behind "clear the local copy" and "open
// folder", on a temporary workspace with an outside folder beside it:
//
//   <tmp>/outside/        must survive everything
//   <tmp>/workspace/      the workspace root
#include "appenvironment.h"
#include "localcopy.h"
#include "treesnapshot.h"
#include "workspacelayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read for everyone and write for no one; the folder set adds execute, so entries can still be
// listed and reached while none can be added or removed.
constexpr QFile::Permissions kReadOnlyFile = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kReadOnlyDir = kReadOnlyFile | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup
                                            | QFile::ExeOther;

// QFileInfo::exists follows links, so a dangling link reads as missing; the isSymLink check counts
// such a leftover link as still there.
bool gone(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

} // namespace

class TestLocalCopy : public QObject
{
    Q_OBJECT
private:
    // Made anew in init and dropped in cleanup, so each test starts from an empty temporary
    // folder.
    std::unique_ptr<QTemporaryDir> m_tmp;

    // An empty relative gives the temporary folder itself.
    QString tmp(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_tmp->path() : m_tmp->path() + QLatin1Char('/') + relative;
    }
    // Ends in a slash, so callers append a relative path straight on, as in root() + "board-a".
    QString root() const { return tmp(QStringLiteral("workspace/")); }
    QString outside(const QString &relative = QString()) const
    {
        return tmp(QStringLiteral("outside") + (relative.isEmpty() ? QString() : QLatin1Char('/') + relative));
    }

    // Creates the parent folders first, so a test can name a deep path in one call.
    static void makeFile(const QString &path, const QByteArray &content = "x")
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // QFile::link makes a symbolic link, and its target need not exist, which the dangling links
    // rely on.
    static void makeLink(const QString &target, const QString &link)
    {
        QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
        QVERIFY(QFile::link(target, link));
    }
    // Covers the whole temporary folder, outside included, so matching snapshots before and after
    // show that nothing anywhere changed.
    QStringList snapshot() const { return treeSnapshot(tmp()); }
    // A project as the repository tool leaves it, with what makes deleting
    // hard: read-only files and folders (as git keeps its objects), hidden
    // entries, links to outside, into the copy and to nowhere.
    void makeCopy(const QString &path, const QString &name)
    {
        // The three places follow places(): the object store under .repo/project-objects, named by
        // name; the metadata under .repo/projects, named by path; and the checkout at path. The
        // metadata's objects link into the store and the checkout's .git links to the metadata.
        // Permissions are dropped only at the end, because a read-only folder would refuse the
        // entries still to be made.
        const LocalCopy copy(root(), path, name);
        makeFile(copy.objectStore() + QStringLiteral("/objects/ab/cdef"));
        makeFile(copy.objectStore() + QStringLiteral("/objects/pack/pack-1.pack"));
        makeFile(copy.metadata() + QStringLiteral("/HEAD"));
        makeLink(copy.objectStore() + QStringLiteral("/objects"), copy.metadata() + QStringLiteral("/objects"));
        makeFile(copy.checkout() + QStringLiteral("/README.md"));
        makeFile(copy.checkout() + QStringLiteral("/.hidden/.cache"));
        makeFile(copy.checkout() + QStringLiteral("/locked/inside.txt"));
        makeLink(copy.metadata(), copy.checkout() + QStringLiteral("/.git"));
        makeLink(outside(), copy.checkout() + QStringLiteral("/outside-folder"));
        makeLink(outside(QStringLiteral("keep.txt")), copy.checkout() + QStringLiteral("/outside-file"));
        makeLink(tmp(QStringLiteral("nowhere")), copy.checkout() + QStringLiteral("/dangling"));
        for (const QString &file : {copy.objectStore() + QStringLiteral("/objects/ab/cdef"),
                                    copy.objectStore() + QStringLiteral("/objects/pack/pack-1.pack"),
                                    copy.checkout() + QStringLiteral("/README.md"),
                                    copy.checkout() + QStringLiteral("/locked/inside.txt")})
            QVERIFY(QFile::setPermissions(file, kReadOnlyFile));
        for (const QString &dir : {copy.objectStore() + QStringLiteral("/objects/ab"),
                                   copy.checkout() + QStringLiteral("/locked")})
            QVERIFY(QFile::setPermissions(dir, kReadOnlyDir));
    }

private slots:
    void init()
    {
        // A fresh workspace for each test, with outside/keep.txt holding "keep" as the file every
        // deletion must spare.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        QVERIFY(QDir().mkpath(root()));
        makeFile(outside(QStringLiteral("keep.txt")), "keep");
    }
    void cleanup()
    {
        // Read-only folders left by a failing test would stop QTemporaryDir.
        QDirIterator it(tmp(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        // Gives the owner write back on every real folder. NoSymLinks keeps links out of the walk,
        // so setPermissions, which acts on a link's target, never reaches into outside.
        while (it.hasNext())
            QFile::setPermissions(it.next(), kReadOnlyDir | QFile::WriteOwner);
        m_tmp.reset();
    }

    void isPlainRelativePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("plain");
        // A plain path is non-empty and relative, has no drive letter and has no "." or ".." part
        // under either separator; dots within a name and hidden names are allowed.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absolute") << "/abs" << false;
        QTest::newRow("absolute with a backslash") << "\\abs" << false;
        QTest::newRow("drive") << "C:/x" << false;
        QTest::newRow("drive-relative") << "C:x" << false;
        QTest::newRow("parent first") << "../x" << false;
        QTest::newRow("parent inside") << "a/../b" << false;
        QTest::newRow("parent last") << "a/.." << false;
        QTest::newRow("dot inside") << "a/./b" << false;
        QTest::newRow("dot alone") << "." << false;
        QTest::newRow("parent between backslashes") << "a\\..\\b" << false;
        QTest::newRow("mixed separators") << "a/..\\b" << false;
        QTest::newRow("two levels") << "board-a/docs" << true;
        QTest::newRow("a blank in a part") << "board-a/example code" << true;
        QTest::newRow("dots inside names") << "a..b/.c/d." << true;
        QTest::newRow("hidden folder") << ".hidden/x" << true;
    }
    void isPlainRelativePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, plain);
        QCOMPARE(LocalCopy::isPlainRelativePath(path), plain);
    }

    void places()
    {
        // Path and name differ here: the object store takes its name from name, while the metadata
        // and the checkout take theirs from path, blank included.
        const LocalCopy copy(QStringLiteral("/w"), QStringLiteral("board-a/example code"),
                             QStringLiteral("board-a/examples"));
        QCOMPARE(copy.objectStore(), QStringLiteral("/w/.repo/project-objects/board-a/examples.git"));
        QCOMPARE(copy.metadata(), QStringLiteral("/w/.repo/projects/board-a/example code.git"));
        QCOMPARE(copy.checkout(), QStringLiteral("/w/board-a/example code"));
    }

    void clearRemovesTheWholeCopy()
    {
        makeCopy(QStringLiteral("board-a/docs"), QStringLiteral("board-a/docs"));
        makeCopy(QStringLiteral("board-b/docs"), QStringLiteral("board-b/docs")); // a neighbour
        const LocalCopy copy(root(), QStringLiteral("board-a/docs"), QStringLiteral("board-a/docs"));
        // For a plain path and name, both the check and the deletion must succeed.
        QVERIFY(copy.isSafe());
        QVERIFY(copy.clear());
        QVERIFY(gone(copy.objectStore()));
        QVERIFY(gone(copy.metadata()));
        QVERIFY(gone(copy.checkout()));
        // Folders that hold other things stay, and links were not followed.
        QVERIFY(QFileInfo(root() + QStringLiteral("board-a")).isDir());
        // The checkout held links to this folder and to keep.txt; both survive because clear took
        // the links away, not what they point at.
        QVERIFY(QFileInfo::exists(outside(QStringLiteral("keep.txt"))));
        const LocalCopy neighbour(root(), QStringLiteral("board-b/docs"), QStringLiteral("board-b/docs"));
        QVERIFY(QFileInfo::exists(neighbour.objectStore() + QStringLiteral("/objects/ab/cdef")));
        QVERIFY(QFileInfo(neighbour.checkout() + QStringLiteral("/.git")).isSymLink());
    }

    // Projects nest: clearing the outer one (core at layers/core) leaves
    // the checkout of a project inside it whole, known by what the
    // repository tool records of it: its git directory in .repo/projects and
    // the .git file leading there. Any other folder with a .git goes with
    // the rest, or it would be in the way of the next download.
    void clearKeepsCheckoutsNestedInside_data()
    {
        QTest::addColumn<QString>("place"); // below layers/core
        QTest::addColumn<QString>("git");   // what makes it look like a repository
        QTest::addColumn<bool>("kept");
        // Kept only when the inner .git is a file naming the git directory recorded for that very
        // path, and that directory exists. "checkout" writes the tool's file for the path plus the
        // metadata HEAD; "no git directory" leaves out the HEAD; "another place" points at a
        // different existing project; "folder" and "link" are not files; and "submodule" points
        // into the outer project's own git directory.
        QTest::newRow("another project's checkout") << "bitbake" << "checkout" << true;
        QTest::newRow("another project's checkout in a folder of the outer one") << "meta/sub" << "checkout" << true;
        QTest::newRow("a repository of the user's") << "work/own" << "folder" << false;
        QTest::newRow("a submodule, whose git lay in the outer git directory") << "third/lib" << "submodule" << false;
        QTest::newRow("a .git link to a project's git directory") << "bitbake" << "link" << false;
        QTest::newRow("the tool's .git file, the project's git directory gone") << "bitbake" << "no git directory"
                                                                               << false;
        QTest::newRow("the .git file of another place") << "bitbake" << "another place" << false;
    }
    void clearKeepsCheckoutsNestedInside()
    {
        QFETCH(QString, place);
        QFETCH(QString, git);
        QFETCH(bool, kept);
        makeCopy(QStringLiteral("layers/core"), QStringLiteral("core"));
        makeFile(root() + QStringLiteral("layers/core/work/scratch.txt"));
        makeFile(root() + QStringLiteral("layers/core/meta/layer.conf"));
        const QString path = QStringLiteral("layers/core/") + place;
        // The inner project is named bitbake, so its object store is
        // .repo/project-objects/bitbake.git, apart from the outer core.git, and it must survive in
        // every row.
        const LocalCopy inner(root(), path, QStringLiteral("bitbake"));
        makeFile(inner.objectStore() + QStringLiteral("/objects/ab/cdef"));
        makeFile(inner.checkout() + QStringLiteral("/README.md"));
        // A file of the user's, which a kept checkout must still hold unchanged.
        makeFile(inner.checkout() + QStringLiteral("/mine.txt"), "user's");
        const QString gitEntry = inner.checkout() + QStringLiteral("/.git");
        if (git == QLatin1String("checkout") || git == QLatin1String("no git directory")) {
            makeFile(gitEntry, WorkspaceLayout::checkoutGitFile(path));
        } else if (git == QLatin1String("folder")) {
            makeFile(gitEntry + QStringLiteral("/HEAD"));
        } else if (git == QLatin1String("submodule")) {
            makeFile(root() + QStringLiteral(".repo/projects/layers/core.git/modules/lib/HEAD"));
            // Four steps up from the folder holding this .git (layers/core/third/lib) reach the
            // workspace root, so the file names a git directory inside the outer metadata, which
            // the clear removes.
            makeFile(gitEntry, "gitdir: ../../../../.repo/projects/layers/core.git/modules/lib\n");
        } else if (git == QLatin1String("link")) {
            makeLink(inner.metadata(), gitEntry);
        } else if (git == QLatin1String("another place")) {
            makeFile(root() + QStringLiteral(".repo/projects/layers/core/other.git/HEAD"));
            makeFile(gitEntry, WorkspaceLayout::checkoutGitFile(QStringLiteral("layers/core/other")));
        }
        // Every case but "no git directory" has the inner metadata in place, so for the others
        // only the .git file's target decides.
        if (git != QLatin1String("no git directory"))
            makeFile(inner.metadata() + QStringLiteral("/HEAD"));
        // Taken before the clear, to compare against the kept checkout afterwards.
        const QStringList innerBefore = treeSnapshot(inner.checkout());

        const LocalCopy outer(root(), QStringLiteral("layers/core"), QStringLiteral("core"));
        QVERIFY(outer.clear());
        QVERIFY(gone(outer.objectStore()));
        QVERIFY(gone(outer.metadata()));
        QVERIFY(gone(outer.checkout() + QStringLiteral("/README.md")));
        QVERIFY(gone(outer.checkout() + QStringLiteral("/.git")));
        QVERIFY(gone(outer.checkout() + QStringLiteral("/work/scratch.txt")));
        QVERIFY(gone(outer.checkout() + QStringLiteral("/meta/layer.conf")));
        // Nothing of another project's is touched but what lies in the checkout.
        QVERIFY(QFileInfo::exists(inner.objectStore() + QStringLiteral("/objects/ab/cdef")));
        if (!kept) {
            // A checkout that is not kept goes with the outer checkout, folder and all.
            QVERIFY(gone(outer.checkout()));
            return;
        }
        QCOMPARE(treeSnapshot(inner.checkout()), innerBefore);
        QVERIFY(QFileInfo::exists(inner.metadata() + QStringLiteral("/HEAD")));

        // The inner copy itself is cleared as any other.
        QVERIFY(inner.clear());
        QVERIFY(gone(inner.checkout()));
    }

    // Path and name from the table below; "@" is the temporary folder. The
    // things they point at exist, so a check that lets one through deletes.
    void clearRefuses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        const QString good = QStringLiteral("proj");
        // "@" becomes the temporary folder, so "@/outside" is absolute. The workspace is
        // <tmp>/workspace/, so "../outside" and "proj/../../outside" both lead to <tmp>/outside.
        // Each bad spelling is tried once as the path and once as the name, with "proj" for the
        // other.
        const QStringList bad{"", "@/outside", "../outside", "proj/../../outside", "proj/./x", "a\\..\\b"};
        const QStringList rowNames{"empty", "absolute", "parent first", "parent inside", "dot inside",
                                   "parent between backslashes"};
        for (int i = 0; i < bad.size(); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("path: ") + rowNames.at(i))) << bad.at(i) << good;
            QTest::newRow(qPrintable(QStringLiteral("name: ") + rowNames.at(i))) << good << bad.at(i);
        }
    }
    void clearRefuses()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        path.replace(QLatin1Char('@'), tmp());
        name.replace(QLatin1Char('@'), tmp());
        makeCopy(QStringLiteral("proj"), QStringLiteral("proj"));
        // Targets for the bad spellings: "proj/./x" names proj/x, and outside/x/file lies under
        // the folder the parent spellings reach.
        makeFile(root() + QStringLiteral("proj/x/file"));
        // On Unix a backslash is an ordinary file-name character, so these make real entries named
        // a\..\b, as a checkout and as an object store, for the backslash rows to reach.
        makeFile(root() + QStringLiteral("a\\..\\b/file"));
        makeFile(root() + QStringLiteral(".repo/project-objects/a\\..\\b.git/file"));
        makeFile(outside(QStringLiteral("x/file")));
        const QStringList before = snapshot();
        const LocalCopy copy(root(), path, name);
        QVERIFY(!copy.isSafe());
        QVERIFY(!copy.clear());
        QCOMPARE(snapshot(), before);
    }

    void clearRefusesLinksOnTheWay_data()
    {
        // Each row puts one link at a different step on the way to a place the copy owns.
        QTest::addColumn<QString>("link"); // made in the workspace
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        QTest::newRow("a folder of the checkout") << "board" << "outside" << "board/proj";
        QTest::newRow("the checkout itself") << "proj" << "outside" << "proj";
        QTest::newRow("the repository folder") << ".repo" << "outside" << "proj";
        QTest::newRow("the metadata's folder") << ".repo/projects/board" << "outside" << "board/proj";
        QTest::newRow("a link that stays in the workspace") << "board" << "workspace/elsewhere" << "board/proj";
    }
    void clearRefusesLinksOnTheWay()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, path);
        // Places a followed link would lead to. With board linked to outside, the checkout
        // board/proj lands on outside/proj. With .repo/projects/board linked to outside, the
        // metadata board/proj.git lands on outside/proj.git. So a clear that followed a link would
        // have files to delete.
        makeFile(outside(QStringLiteral("proj/file")));
        makeFile(outside(QStringLiteral("proj.git/file")));
        makeFile(outside(QStringLiteral("projects/board/proj.git/file")));
        // Gives the last row's link a real proj folder to lead to inside the workspace; that row
        // still expects a refusal.
        makeFile(root() + QStringLiteral("elsewhere/proj/file"));
        makeLink(tmp(target), root() + link);
        const QStringList before = snapshot();
        const LocalCopy copy(root(), path, QStringLiteral("proj"));
        QVERIFY(!copy.isSafe());
        QVERIFY(!copy.clear());
        // Opening the folder refuses the same linked paths and gives an empty string.
        QCOMPARE(copy.checkoutFolder(), QString());
        QCOMPARE(snapshot(), before);
    }

    // The installation sits in the workspace root (its parent), so a project
    // path can name it. Clearing such a copy would delete the program and
    // the user store; nothing is deleted instead.
    void clearNeverReachesTheInstallation_data()
    {
        QTest::addColumn<QString>("installation"); // relative to the workspace
        QTest::addColumn<QString>("appDir");       // as g_appDirPath names it; "@" is the temporary folder
        QTest::addColumn<QString>("path");
        // The rows cover the installation itself, a folder inside it and a folder holding it, and
        // they name it through a link outside the workspace and through a dot-dot spelling; every
        // one must be refused.
        QTest::newRow("the installation") << "Korvan" << "@/workspace/Korvan/" << "Korvan";
        QTest::newRow("a folder inside it") << "Korvan" << "@/workspace/Korvan/" << "Korvan/repo_bin";
        QTest::newRow("a folder that holds it") << "apps/Korvan" << "@/workspace/apps/Korvan/" << "apps";
        QTest::newRow("the installation named through a link") << "Korvan" << "@/link/" << "Korvan";
        QTest::newRow("the installation spelt with a dot-dot") << "Korvan" << "@/workspace/x/../Korvan/" << "Korvan";
    }
    void clearNeverReachesTheInstallation()
    {
        QFETCH(QString, installation);
        QFETCH(QString, appDir);
        QFETCH(QString, path);
        const QString dir = root() + installation;
        makeFile(dir + QStringLiteral("/Korvan"), "program");
        makeFile(dir + QStringLiteral("/korvanconfig.db"), "users");
        makeFile(dir + QStringLiteral("/repo_bin/repo"), "tool");
        // tmp/link is made in every row, but only the link row names the installation through it.
        makeLink(dir, tmp(QStringLiteral("link")));
        // The copy is laid out at the project path, so its files sit inside, at or around the
        // installation, and a clear would take the program, database and tool along.
        makeCopy(path, QStringLiteral("proj"));
        const QStringList before = snapshot();
        const QString previous = g_appDirPath;
        // replace changes appDir in place and returns it, so the global gets the spelling with the
        // temporary folder.
        g_appDirPath = appDir.replace(QLatin1Char('@'), tmp());

        const LocalCopy copy(root(), path, QStringLiteral("proj"));
        const bool safe = copy.isSafe();
        const bool cleared = copy.clear();
        // Restored before any check, because a failing QVERIFY returns from the test at once and
        // would leave the global changed for later tests.
        g_appDirPath = previous;
        QVERIFY(!safe);
        QVERIFY(!cleared);
        QCOMPARE(snapshot(), before);
    }

    void checkoutFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("make"); // "dir", "file" or nothing
        QTest::addColumn<bool>("opened");
        QTest::newRow("an existing folder") << "board-a/docs" << "dir" << true;
        QTest::newRow("missing") << "board-a/docs" << "" << false;
        QTest::newRow("a file, not a folder") << "board-a/docs" << "file" << false;
        QTest::newRow("outside through a parent part") << "../outside" << "" << false;
        QTest::newRow("absolute") << "@/outside" << "" << false;
    }
    void checkoutFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, make);
        QFETCH(bool, opened);
        path.replace(QLatin1Char('@'), tmp());
        if (make == QLatin1String("dir"))
            QVERIFY(QDir().mkpath(root() + path));
        else if (make == QLatin1String("file"))
            makeFile(root() + path);
        // The name plays no part in opening.
        const LocalCopy copy(root(), path, QStringLiteral("../../x"));
        // Only an existing folder reached by a plain path under the root is opened, returned as
        // root() + path. A missing entry, a file, or a path that leaves the workspace gives an
        // empty string.
        QCOMPARE(copy.checkoutFolder(), opened ? root() + path : QString());
    }

    void removePath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("left");
        // result is what removePath returns, and left says whether the entry is still there
        // afterwards. Only "nothing there" expects false; the pipe row expects true with the pipe
        // still in place.
        QTest::newRow("nothing there") << "missing" << false << false;
        QTest::newRow("a read-only file") << "file" << true << false;
        QTest::newRow("a link to the outside folder") << "link" << true << false;
        QTest::newRow("a dangling link") << "dangling" << true << false;
        QTest::newRow("a folder with read-only and hidden entries") << "dir" << true << false;
        QTest::newRow("a pipe is left") << "pipe" << true << true;
        QTest::newRow("a read-only folder holding a hard link to an outside file") << "hard link" << true << false;
    }
    void removePath()
    {
        QFETCH(QString, kind);
        QFETCH(bool, result);
        QFETCH(bool, left);
        const QString path = root() + QStringLiteral("entry");
        if (kind == QLatin1String("file")) {
            makeFile(path);
            QVERIFY(QFile::setPermissions(path, kReadOnlyFile));
        } else if (kind == QLatin1String("link")) {
            makeLink(outside(), path);
        } else if (kind == QLatin1String("dangling")) {
            makeLink(tmp(QStringLiteral("nowhere")), path);
        } else if (kind == QLatin1String("dir")) {
            // Reuses makeCopy, so the checkout at entry holds read-only files and folders, hidden
            // entries, and links out, in and to nowhere.
            makeCopy(QStringLiteral("entry"), QStringLiteral("entry"));
        } else if (kind == QLatin1String("pipe")) {
            // A named pipe: an entry that is neither a file, a folder nor a link.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("hard link")) {
            // Unix needs write on the folder to remove an entry, never on the
            // file; the file's mode is the outside file's.
            QVERIFY(QFile::setPermissions(outside(QStringLiteral("keep.txt")), kReadOnlyFile));
            QVERIFY(QDir().mkpath(path));
            // A second name for outside/keep.txt inside a read-only folder; removing the folder
            // must leave the outside file in place.
            QCOMPARE(::link(QFile::encodeName(outside(QStringLiteral("keep.txt"))).constData(),
                            QFile::encodeName(path + QStringLiteral("/keep.txt")).constData()),
                     0);
            QVERIFY(QFile::setPermissions(path, kReadOnlyDir));
        }
        // A snapshot of outside alone: whatever kind is removed, nothing reached through a link or
        // a hard link may change there.
        const QStringList outsideBefore = treeSnapshot(outside());
        QCOMPARE(LocalCopy::removePath(path), result);
        QCOMPARE(gone(path), !left);
        QCOMPARE(treeSnapshot(outside()), outsideBefore);
    }

    void removePathOfNothing()
    {
        // An empty path names nothing, so it reports false, as a missing entry does.
        QVERIFY(!LocalCopy::removePath(QString()));
    }
};

QTEST_GUILESS_MAIN(TestLocalCopy)
#include "tst_localcopy.moc"
