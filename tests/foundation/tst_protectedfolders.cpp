/*
 * Checks ProtectedFolders::classify, which sorts a path into a Kind, and
 * ProtectedFolders::homeFolders, which lists the homes it protects. classify builds a tree in a
 * temporary directory with two homes, links to them and folders beside them, and for some rows
 * binds one folder read-only onto a mount point with PrivateBind; the two homes are passed in
 * explicitly. The second test points HOME at a folder, a link or a missing path, restores it
 * through a scope guard, and expects HOME, resolved, first and the account's home after it,
 * without duplicates.
 */
#include "privatebind.h"
#include "protectedfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <pwd.h>
#include <unistd.h>

using Kind = ProtectedFolders::Kind;
Q_DECLARE_METATYPE(ProtectedFolders::Kind)

namespace {

// The home recorded for the effective uid in the password database, with links resolved; empty
// when there is no entry or the folder cannot be resolved.
QString accountHome()
{
    const struct passwd *account = ::getpwuid(::geteuid());
    return account ? QFileInfo(QFile::decodeName(account->pw_dir)).canonicalFilePath() : QString();
}

} // namespace

// The folders that neither the uninstaller empties nor the repository tool
// fills, against two homes of the test's own (HOME and the account's home
// differ, as under sudo).
class TestProtectedFolders : public QObject
{
    Q_OBJECT

private slots:
    // Placeholders are replaced in classify. Trailing slashes, "." and "..", and links must all
    // give the kind of the folder they reach; a missing folder counts only when it lies in a
    // hidden folder of a home.
    void classify_data()
    {
        QTest::addColumn<QString>("dir"); // HOME1, HOME2, TOP: the test's folders; MOUNT: where mounted is bound
        QTest::addColumn<QString>("mounted"); // bound onto MOUNT in a mount namespace of the test's own; empty: none
        QTest::addColumn<Kind>("expected");
        QTest::newRow("the file-system root") << "/" << "" << Kind::FileSystemRoot;
        QTest::newRow("the root spelt with ..") << "/usr/.." << "" << Kind::FileSystemRoot;
        QTest::newRow("the home folder") << "HOME1" << "" << Kind::HomeDirectory;
        QTest::newRow("the other home folder") << "HOME2" << "" << Kind::HomeDirectory;
        QTest::newRow("a home folder with a trailing slash") << "HOME2/" << "" << Kind::HomeDirectory;
        QTest::newRow("a home folder spelt with . and ..") << "HOME1/./Astrel/.." << "" << Kind::HomeDirectory;
        QTest::newRow("a link to a home folder") << "TOP/link to home" << "" << Kind::HomeDirectory;
        QTest::newRow("the folder above the homes") << "TOP/users" << "" << Kind::HoldsHomeDirectory;
        QTest::newRow("a folder further up") << "TOP" << "" << Kind::HoldsHomeDirectory;
        QTest::newRow("a link to the folder above the homes") << "TOP/link to users" << "" << Kind::HoldsHomeDirectory;
        QTest::newRow("/usr") << "/usr" << "" << Kind::SystemFolder;
        QTest::newRow("/opt") << "/opt" << "" << Kind::SystemFolder;
        QTest::newRow("/bin, also where it is a link") << "/bin" << "" << Kind::SystemFolder;
        QTest::newRow("a folder of its own in a home") << "HOME1/Astrel" << "" << Kind::None;
        QTest::newRow("a hidden folder of a home") << "HOME2/.config" << "" << Kind::InHiddenFolderOfHome;
        QTest::newRow("a folder in a hidden folder of the other home")
            << "HOME1/.local/share/Astrel" << "" << Kind::InHiddenFolderOfHome;
        QTest::newRow("a hidden folder further down") << "HOME1/Astrel/.cache" << "" << Kind::InHiddenFolderOfHome;
        QTest::newRow("a hidden folder reached through a link to its home")
            << "TOP/link to home/.local" << "" << Kind::InHiddenFolderOfHome;
        QTest::newRow("a link into a hidden folder") << "TOP/link to local" << "" << Kind::InHiddenFolderOfHome;
        QTest::newRow("a missing folder in a hidden folder") << "HOME1/.local/gone" << "" << Kind::InHiddenFolderOfHome;
        // .shared sits beside the homes, not in one, so its leading dot does not make it
        // protected.
        QTest::newRow("a hidden folder beside the homes") << "TOP/users/.shared" << "" << Kind::None;
        QTest::newRow("a folder beside the homes") << "TOP/users/shared" << "" << Kind::None;
        QTest::newRow("a folder below a system folder") << "/usr/share/doc" << "" << Kind::None;
        QTest::newRow("a missing folder") << "TOP/nothing" << "" << Kind::None;
        // Bind mounts, which no comparison of paths, resolved or not, sees.
        QTest::newRow("a bind mount of a home") << "MOUNT" << "HOME1" << Kind::HomeDirectory;
        QTest::newRow("a bind mount of the folder above the homes")
            << "MOUNT" << "TOP/users" << Kind::HoldsHomeDirectory;
        QTest::newRow("a bind mount of the root") << "MOUNT" << "/" << Kind::FileSystemRoot;
        QTest::newRow("a bind mount of /usr") << "MOUNT" << "/usr" << Kind::SystemFolder;
        QTest::newRow("a hidden folder in a bind mount of a home")
            << "MOUNT/.local" << "HOME1" << Kind::InHiddenFolderOfHome;
        QTest::newRow("a hidden folder of a home in a bind mount of the folder above it")
            << "MOUNT/root home/.config" << "TOP/users" << Kind::InHiddenFolderOfHome;
        QTest::newRow("a folder of its own in a bind mount of a home") << "MOUNT/Astrel" << "HOME1" << Kind::None;
    }
    // top is canonical so the homes built from it compare equal with resolved paths even where the
    // temporary directory is reached through a link.
    void classify()
    {
        QFETCH(QString, dir);
        QFETCH(QString, mounted);
        QFETCH(Kind, expected);
        QTemporaryDir temp;
        const QString top = QFileInfo(temp.path()).canonicalFilePath();
        const QString home1 = top + QStringLiteral("/users/alice");
        const QString home2 = top + QStringLiteral("/users/root home");
        for (const QString &folder : {home1 + QStringLiteral("/Astrel"), home1 + QStringLiteral("/.local/share/Astrel"),
                                      home2 + QStringLiteral("/.config"), top + QStringLiteral("/users/shared"),
                                      top + QStringLiteral("/users/.shared"), top + QStringLiteral("/mount")})
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(home1, top + QStringLiteral("/link to home")));
        QVERIFY(QFile::link(top + QStringLiteral("/users"), top + QStringLiteral("/link to users")));
        QVERIFY(QFile::link(home1 + QStringLiteral("/.local"), top + QStringLiteral("/link to local")));
        // Applies the same placeholder replacement to dir and mounted.
        for (QString *path : {&dir, &mounted}) {
            path->replace(QStringLiteral("HOME1"), home1).replace(QStringLiteral("HOME2"), home2);
            path->replace(QStringLiteral("TOP"), top).replace(QStringLiteral("MOUNT"), top + QStringLiteral("/mount"));
        }
        // Held in an optional so a bind exists only for rows with a mounted folder and lasts
        // through the classify call.
        std::optional<PrivateBind> bind;
        if (!mounted.isEmpty()) {
            bind.emplace(mounted, top + QStringLiteral("/mount"), PrivateBind::ReadOnly);
            // A bind that could not be made skips the row with its error.
            if (!bind->isMounted())
                QSKIP(qPrintable(bind->errorString()));
        }

        // Homes are passed explicitly, so the result does not depend on the real HOME or account.
        QCOMPARE(ProtectedFolders::classify(dir, {home1, home2}), expected);
    }

    // HOME set elsewhere (sudo, a script, this test) does not hide the
    // account's own home; both are compared with links resolved.
    void homeFoldersAreHomeAndTheAccountsHome_data()
    {
        // "HOME missing" expects no entry from HOME at all.
        QTest::addColumn<QString>("home"); // HOME as set; TEMP: the test's folder
        QTest::addColumn<QString>("expected"); // the first home listed; empty: none from HOME
        QTest::newRow("HOME a folder") << "TEMP/home" << "TEMP/home";
        QTest::newRow("HOME a link") << "TEMP/home link" << "TEMP/home";
        QTest::newRow("HOME missing") << "TEMP/gone" << "";
    }
    // HOME is set for the call and put back by the guard whenever the function returns, a failed
    // comparison included.
    void homeFoldersAreHomeAndTheAccountsHome()
    {
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QTemporaryDir temp;
        const QString top = QFileInfo(temp.path()).canonicalFilePath();
        QVERIFY(QDir().mkpath(top + QStringLiteral("/home")));
        QVERIFY(QFile::link(top + QStringLiteral("/home"), top + QStringLiteral("/home link")));
        home.replace(QStringLiteral("TEMP"), top);
        expected.replace(QStringLiteral("TEMP"), top);
        const QByteArray oldHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", QFile::encodeName(home));

        QStringList wanted;
        if (!expected.isEmpty())
            wanted << expected;
        // The account's home is added only when it differs from the entry that HOME gave, so a
        // home is never listed twice.
        if (!accountHome().isEmpty() && !wanted.contains(accountHome()))
            wanted << accountHome();
        QCOMPARE(ProtectedFolders::homeFolders(), wanted);
        // With the homes not given, the account's own home is still a HomeDirectory while HOME
        // points elsewhere.
        if (!accountHome().isEmpty())
            QCOMPARE(ProtectedFolders::classify(accountHome()), Kind::HomeDirectory);
    }
};

// Uses a non-GUI main.
QTEST_GUILESS_MAIN(TestProtectedFolders)
#include "tst_protectedfolders.moc"
