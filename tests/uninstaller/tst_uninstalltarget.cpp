/*
 * Tests how UninstallTarget::check classifies a candidate directory, how mainProgramPath joins the
 * main program's file name to a folder, and what message each refusal yields. Each check row
 * builds a fresh FixtureTree, points HOME at a fake home folder inside the outside folder, and
 * turns the row's kind into the directory to check, sometimes through a link or a read-only bind
 * mount. The real HOME is saved once in initTestCase and put back in cleanupTestCase, since every
 * row overwrites it.
 */
#include "fixturetree.h"
#include "platform.h"
#include "privatebind.h"
#include "uninstalltarget.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <optional>

#include <pwd.h>
#include <unistd.h>

using Refusal = UninstallTarget::Refusal;
// Lets Refusal be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(UninstallTarget::Refusal)

class TestUninstallTarget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_home = qgetenv("HOME"); }
    void cleanupTestCase() { qputenv("HOME", m_home); }

    void check_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Refusal>("expected");
        QTest::newRow("installation with the main program") << "installation" << Refusal::None;
        QTest::newRow("folder without the main program") << "no main program" << Refusal::NoMainProgram;
        // A folder under the main program's name does not count: the main program has to be a
        // file.
        QTest::newRow("main program name taken by a folder") << "main program folder" << Refusal::NoMainProgram;
        QTest::newRow("missing directory") << "missing" << Refusal::NoMainProgram;
        // An empty path is not read as the file-system root; it simply holds no main program.
        QTest::newRow("empty path") << "empty" << Refusal::NoMainProgram;
        QTest::newRow("file-system root") << "root" << Refusal::FileSystemRoot;
        QTest::newRow("home directory") << "home" << Refusal::HomeDirectory;
        QTest::newRow("link to the home directory") << "link to home" << Refusal::HomeDirectory;
        QTest::newRow("home directory spelt with ./") << "home with dot" << Refusal::HomeDirectory;
        QTest::newRow("the account's home while HOME points elsewhere") << "account home" << Refusal::HomeDirectory;
        QTest::newRow("a folder holding the home directory") << "parent of home" << Refusal::HoldsHomeDirectory;
        QTest::newRow("a link to a folder holding the home directory")
            << "link to parent of home" << Refusal::HoldsHomeDirectory;
        QTest::newRow("/usr") << "/usr" << Refusal::SystemFolder;
        QTest::newRow("/etc") << "/etc" << Refusal::SystemFolder;
        QTest::newRow("/var/lib") << "/var/lib" << Refusal::SystemFolder;
        QTest::newRow("/usr/local/bin") << "/usr/local/bin" << Refusal::SystemFolder;
        QTest::newRow("/opt") << "/opt" << Refusal::SystemFolder;
        QTest::newRow("/bin, also where it is a link") << "/bin" << Refusal::SystemFolder;
        // It removes only its own folder, never the workspace around it.
        QTest::newRow("an installation in a hidden folder of the home directory")
            << "in hidden folder" << Refusal::None;
        // Bind mounts, which no comparison of paths sees (needs root).
        QTest::newRow("a bind mount of the home directory") << "bound home" << Refusal::HomeDirectory;
        QTest::newRow("a bind mount of a folder holding the home directory")
            << "bound parent of home" << Refusal::HoldsHomeDirectory;
        QTest::newRow("a bind mount of the file-system root") << "bound /" << Refusal::FileSystemRoot;
        QTest::newRow("a bind mount of /usr") << "bound /usr" << Refusal::SystemFolder;
    }

    void check()
    {
        QFETCH(QString, kind);
        QFETCH(Refusal, expected);
        FixtureTree tree;
        QVERIFY(tree.isValid());
        // A home directory of the test's own, holding a main program: even
        // then it is refused.
        const QString home = tree.outside() + QStringLiteral("/home");
        QVERIFY(tree.addFile(UninstallTarget::mainProgramPath(home)));
        qputenv("HOME", QFile::encodeName(home));
        // Confirms Qt now reads the changed HOME, so the home rules see the fake folder and not
        // the real one.
        QCOMPARE(QDir::homePath(), home);

        const QString mainProgram = UninstallTarget::mainProgramPath(tree.root());
        // Kinds with no branch below keep the tree root, which holds no main program unless a
        // branch adds one; the "no main program" row relies on this.
        QString dir = tree.root();
        if (kind == QLatin1String("installation")) {
            QVERIFY(tree.addFile(mainProgram));
        } else if (kind == QLatin1String("main program folder")) {
            QVERIFY(tree.addFolder(mainProgram));
        } else if (kind == QLatin1String("missing")) {
            dir = tree.path(QStringLiteral("nothing"));
        } else if (kind == QLatin1String("empty")) {
            dir.clear();
        } else if (kind == QLatin1String("root")) {
            dir = QDir::rootPath();
        } else if (kind == QLatin1String("home")) {
            dir = home;
        } else if (kind == QLatin1String("link to home")) {
            dir = tree.outside() + QStringLiteral("/home link");
            QVERIFY(tree.addLink(dir, home));
        } else if (kind == QLatin1String("account home")) {
            // The home the password database gives the account (root's is
            // /root, which is a system folder too: home comes first).
            const struct passwd *account = ::getpwuid(::geteuid());
            // getpwuid gives null for an unknown user, which leaves dir empty and skips the row.
            dir = account ? QFile::decodeName(account->pw_dir) : QString();
            if (dir.isEmpty() || !QFileInfo(dir).isDir())
                QSKIP("the account has no home folder");
        } else if (kind == QLatin1String("home with dot")) {
            // The check has to see through the "." segment and the trailing slash to match the
            // home folder.
            dir = home + QStringLiteral("/./");
        } else if (kind == QLatin1String("parent of home")) {
            // An installation unpacked into the folder above the home
            // directory (/home, say) would take every user's files with it.
            dir = tree.outside();
            QVERIFY(tree.addFile(UninstallTarget::mainProgramPath(dir)));
        } else if (kind == QLatin1String("link to parent of home")) {
            dir = tree.path(QStringLiteral("parent link"));
            // The main program goes into the real outside folder, so without the home rule the
            // folder behind the link would pass.
            QVERIFY(tree.addFile(UninstallTarget::mainProgramPath(tree.outside())));
            QVERIFY(tree.addLink(dir, tree.outside()));
        } else if (kind == QLatin1String("in hidden folder")) {
            dir = home + QStringLiteral("/.local/Korvan");
            QVERIFY(tree.addFile(UninstallTarget::mainProgramPath(dir)));
        } else if (kind.startsWith(QLatin1Char('/'))) {
            // System-folder rows use the kind itself as the path, e.g. "/var/lib".
            dir = kind;
        }
        std::optional<PrivateBind> bind;
        if (kind.startsWith(QLatin1String("bound "))) {
            // Each holds a main program where it can, so only the folder
            // rule refuses it.
            QString source = kind.mid(int(qstrlen("bound ")));
            if (source == QLatin1String("home")) {
                source = home;
            } else if (source == QLatin1String("parent of home")) {
                source = tree.outside();
                QVERIFY(tree.addFile(UninstallTarget::mainProgramPath(source)));
            }
            // The mount point lies under the tree root, so a plain comparison of paths sees only a
            // folder inside the temporary root.
            dir = tree.path(QStringLiteral("mount"));
            QVERIFY(tree.addFolder(dir));
            // Read-only: the test must never remove anything through it.
            bind.emplace(source, dir, PrivateBind::ReadOnly);
            // Mounting needs privileges; without them the row is skipped rather than failed.
            if (!bind->isMounted())
                QSKIP(qPrintable(bind->errorString()));
        }

        // bind was declared after tree, so it is destroyed before tree when the function returns.
        QCOMPARE(UninstallTarget::check(dir), expected);
    }

    void mainProgramPath()
    {
        const QString name = Platform::executableName(QLatin1String(Platform::kMainProgram));
        // A trailing slash is dropped before joining, so both spellings of the folder give the
        // same path.
        QCOMPARE(UninstallTarget::mainProgramPath(QStringLiteral("/opt/Korvan")), "/opt/Korvan/" + name);
        QCOMPARE(UninstallTarget::mainProgramPath(QStringLiteral("/opt/Korvan/")), "/opt/Korvan/" + name);
        // The root gives "/" plus the name, with no doubled slash.
        QCOMPARE(UninstallTarget::mainProgramPath(QStringLiteral("/")), "/" + name);
    }

    // The message names the directory and says that nothing was removed.
    void message_data()
    {
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("root") << Refusal::FileSystemRoot;
        QTest::newRow("home") << Refusal::HomeDirectory;
        QTest::newRow("holds home") << Refusal::HoldsHomeDirectory;
        QTest::newRow("system folder") << Refusal::SystemFolder;
        QTest::newRow("no main program") << Refusal::NoMainProgram;
    }

    void message()
    {
        QFETCH(Refusal, refusal);
        // A space, non-ASCII letters and a literal "%1" in the name, so the containment check
        // below also shows the directory reaches the text unchanged.
        const QString dir = QStringLiteral("/srv/某处 %1");
        const QString text = UninstallTarget::message(refusal, dir);
        QVERIFY(text.startsWith(QStringLiteral("未删除任何文件：")));
        QVERIFY2(text.contains(QDir::toNativeSeparators(dir)), qPrintable(text));
        // None is no refusal and so has no message.
        QVERIFY(UninstallTarget::message(Refusal::None, dir).isEmpty());
    }

private:
    QByteArray m_home;
};

QTEST_GUILESS_MAIN(TestUninstallTarget)
#include "tst_uninstalltarget.moc"
