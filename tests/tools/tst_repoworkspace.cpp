// Where things live in a workspace, and which folders are none.
//
// The installation check's shortcut: a place that RepoWorkspace::placeDiffers
// reports as differing must never overlap the installation folder, whatever
// the root, name or path; otherwise a manifest could reach the installation
// without the full check ever running.

#include "platform.h"
#include "repopathcheck.h"
#include "repoproject.h"
#include "repoworkspace.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestRepoWorkspace : public QObject
{
    Q_OBJECT

private slots:
    void shortcutNeverHidesAnOverlap_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("installation");

        const QString root = QStringLiteral("/w/space");
        const QString installation = QStringLiteral("/w/space/Korvan");
        QTest::newRow("checkout is the installation") << root << "a" << "Korvan" << installation;
        QTest::newRow("checkout inside it") << root << "a" << "Korvan/sub" << installation;
        QTest::newRow("checkout holds it") << QStringLiteral("/w") << "a" << "space" << installation;
        QTest::newRow("a sibling sharing a prefix") << root << "a" << "Korvan2" << installation;
        QTest::newRow("a sibling shorter than it") << root << "a" << "Korv" << installation;
        QTest::newRow("an unrelated path") << root << "a" << "boards/x y" << installation;
        QTest::newRow("name is the installation, as object store") << root << "../../Korvan" << "p" << installation;
        QTest::newRow("installation under .repo") << root << "x" << "p" << "/w/space/.repo/project-objects/x.git";
        QTest::newRow("installation inside a git dir") << root << "x" << "p" << "/w/space/.repo/projects/p.git/hooks";
        QTest::newRow("installation above the root") << root << "x" << "p" << "/w";
        QTest::newRow("installation is the root") << root << "x" << "p" << root;
        QTest::newRow("Chinese names") << root << "资料/例程" << "资料/例程" << "/w/space/资料";
        QTest::newRow("path with a trailing slash") << root << "a" << "Korvan/" << installation;
    }

    void shortcutNeverHidesAnOverlap()
    {
        QFETCH(QString, root);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, installation);

        const RepoWorkspace workspace(root);
        RepoProject project;
        project.name = name;
        project.path = path;
        QString place;
        for (const auto kind : {RepoWorkspace::Place::Checkout, RepoWorkspace::Place::GitDir,
                                RepoWorkspace::Place::ObjectStore}) {
            workspace.writePlace(kind, project, &place);
            if (workspace.placeDiffers(kind, project, installation))
                QVERIFY2(!Platform::pathsOverlap(place, installation), qPrintable(place));
        }
        // The same places as the named look-ups.
        workspace.writePlace(RepoWorkspace::Place::Checkout, project, &place);
        QCOMPARE(place, workspace.checkoutOf(project));
        workspace.writePlace(RepoWorkspace::Place::GitDir, project, &place);
        QCOMPARE(place, workspace.gitDirOf(project));
        workspace.writePlace(RepoWorkspace::Place::ObjectStore, project, &place);
        QCOMPARE(place, workspace.objectStoreOf(project));
    }

    // The tool writes it and the program reads it back to tell a project's
    // checkout from a repository of the user's: it must lead from the
    // checkout to the project's git directory wherever the path lies.
    void checkoutGitFileLeadsToTheGitDir_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("one level") << "sdk";
        QTest::newRow("nested deep") << "layers/oe/meta/sub";
        QTest::newRow("blanks and Chinese") << "board-a/例程 代码";
    }
    void checkoutGitFileLeadsToTheGitDir()
    {
        QFETCH(QString, path);
        const RepoWorkspace workspace(QStringLiteral("/w/space"));
        RepoProject project;
        project.name = QStringLiteral("n");
        project.path = path;
        const QByteArray content = workspace.gitFileContent(project);
        QVERIFY(content.startsWith("gitdir: ") && content.endsWith('\n'));
        const QString target = QString::fromUtf8(content.mid(8, content.size() - 9));
        QVERIFY(QDir::isRelativePath(target));
        QCOMPARE(QDir::cleanPath(workspace.checkoutOf(project) + QLatin1Char('/') + target), workspace.gitDirOf(project));
    }

    // Random places against random installations made of a few parts, so
    // prefixes and separators meet at every position.
    void shortcutAgreesWithTheFullCheck()
    {
        const QStringList parts{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("Korvan"),
                                QStringLiteral(".repo"), QStringLiteral("projects"), QStringLiteral("x.git")};
        QRandomGenerator random(20261217);
        const auto pathOf = [&](int most) {
            QStringList chosen;
            for (int i = 1 + random.bounded(most); i > 0; --i)
                chosen << parts.at(random.bounded(parts.size()));
            return chosen.join(QLatin1Char('/'));
        };
        const RepoWorkspace workspace(QStringLiteral("/r"));
        QString place;
        for (int round = 0; round < 20000; ++round) {
            RepoProject project;
            project.name = pathOf(3);
            project.path = pathOf(3);
            const QString installation = QStringLiteral("/r/") + pathOf(4);
            for (const auto kind : {RepoWorkspace::Place::Checkout, RepoWorkspace::Place::GitDir,
                                    RepoWorkspace::Place::ObjectStore}) {
                if (!workspace.placeDiffers(kind, project, installation))
                    continue;
                workspace.writePlace(kind, project, &place);
                QVERIFY2(!Platform::pathsOverlap(place, installation),
                         qPrintable(place + QStringLiteral(" vs ") + installation));
            }
        }
    }

    // init and sync write nothing into a workspace root that is a protected
    // folder, and tell the user where to install instead. (The home folder
    // is also tried with the tool itself; the root and the system folders
    // only here, where nothing can be written.)
    void protectedWorkspaceRootsAreRefused_data()
    {
        QTest::addColumn<QString>("root"); // HOME: a home folder of the test's own; TOP: the folder above it
        QTest::addColumn<QString>("reason"); // empty: accepted
        QTest::newRow("the file-system root") << "/" << "is the root of the file system";
        QTest::newRow("a system folder") << "/opt" << "is a system folder";
        QTest::newRow("the home folder") << "HOME" << "is your home folder";
        QTest::newRow("a folder above it") << "HOME/.." << "holds your home folder";
        QTest::newRow("a hidden folder of the home (installed at ~/.local/Korvan)")
            << "HOME/.local" << "lies in a hidden folder of your home folder";
        QTest::newRow("a folder in one (installed at ~/.local/share/Astrel/Korvan)")
            << "HOME/.local/share/Astrel" << "lies in a hidden folder of your home folder";
        QTest::newRow("a folder of its own in the home") << "HOME/Astrel" << "";
        QTest::newRow("a folder outside the home") << "TOP/Astrel" << "";
    }
    void protectedWorkspaceRootsAreRefused()
    {
        QFETCH(QString, root);
        QFETCH(QString, reason);
        QTemporaryDir temp;
        const QString top = QFileInfo(temp.path()).canonicalFilePath();
        const QString home = top + QStringLiteral("/home");
        for (const QString &folder : {home + QStringLiteral("/Astrel"), home + QStringLiteral("/.local/share/Astrel"),
                                      top + QStringLiteral("/Astrel")})
            QVERIFY(QDir().mkpath(folder));
        const QByteArray oldHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", QFile::encodeName(home));
        root.replace(QStringLiteral("HOME"), home).replace(QStringLiteral("TOP"), top);

        const QString problem = RepoPathCheck::workspaceProblem(root);
        if (reason.isEmpty()) {
            QCOMPARE(problem, QString());
            return;
        }
        QVERIFY2(problem.contains(root + QLatin1Char(' ') + reason), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("Install Korvan in a folder of its own, for example ~/Astrel/Korvan")),
                 qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestRepoWorkspace)
#include "tst_repoworkspace.moc"
