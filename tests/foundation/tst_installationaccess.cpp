// Whether this user can update an installation and download into its
// workspace, and what is found when not. Runs as root and, registered
// UNPRIVILEGED, as nobody: a folder this user cannot write stops only an
// ordinary user, another user's temp/ stops root too.
#include "installationaccess.h"
#include "unusualplaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Problem = InstallationAccess::Problem;

// Returns whether chmod succeeded. Callers here ignore the result.
bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

Q_DECLARE_METATYPE(InstallationAccess::Problem)

class TestInstallationAccess : public QObject
{
    Q_OBJECT

    // The folder to check, set up as setup says; empty, with *skip, where
    // this user cannot set it up.
    static QString prepare(const QTemporaryDir &root, const QString &setup, QString *skip)
    {
        // The folder under test is always two levels below the temporary root, and it is made in
        // every case, including the cases that go on to be skipped.
        const QString dir = root.filePath(QStringLiteral("Astrel/Korvan"));
        QDir().mkpath(dir);
        // Whether this run is root decides which setups it can build or must leave to the other
        // run.
        const bool root0 = ::geteuid() == 0;
        if (setup == QLatin1String("own")) {
            return dir;
        } else if (setup == QLatin1String("another user's")) {
            if (root0)
                *skip = QStringLiteral("root may write into any folder; the unprivileged run covers it");
            // foreignFolder() may come back empty, in which case the row is skipped.
            const QString foreign = foreignFolder();
            if (foreign.isEmpty())
                *skip = QStringLiteral("no folder of another user at hand");
            return skip->isEmpty() ? foreign : QString();
        } else if (setup.startsWith(QLatin1String("read-only")) && !setup.endsWith(QLatin1String(".repo"))) {
            if (root0) {
                *skip = QStringLiteral("root may write into a read-only folder; the unprivileged run covers it");
                return QString();
            }
            // temp/ is made before write permission is removed, since it could not be made
            // afterwards.
            if (setup.endsWith(QLatin1String("with temp/")))
                QDir().mkpath(dir + QStringLiteral("/temp"));
            // 0555 keeps read and search but no write for anyone, which stops only a user who is
            // not root.
            setMode(dir, 0555);
            return dir;
        } else if (setup == QLatin1String("read-only .repo")) {
            if (root0) {
                *skip = QStringLiteral("root may write into a read-only folder; the unprivileged run covers it");
                return QString();
            }
            QDir().mkpath(dir + QStringLiteral("/.repo/projects"));
            // Only .repo/projects loses write permission; the folder above it stays writable. A
            // pass therefore needs forDownloads to look inside it, and the row's detail names that
            // path.
            setMode(dir + QStringLiteral("/.repo/projects"), 0555);
            return dir;
        } else if (setup == QLatin1String("temp/ of another user")) {
            if (!root0) {
                *skip = QStringLiteral("only root can hand a folder to another user; the run as root covers it");
                return QString();
            }
            QDir().mkpath(dir + QStringLiteral("/temp"));
            ::chown(QFile::encodeName(dir + QStringLiteral("/temp")).constData(), 65533, 65533);
            return dir;
        } else if (setup == QLatin1String("temp/ a file")) {
            // A plain file named temp stands where a folder is expected.
            QFile file(dir + QStringLiteral("/temp"));
            file.open(QIODevice::WriteOnly);
            return dir;
        }
        return QString();
    }

    // Gives write permission back to both folders that any setup may have made read-only, so that
    // QTemporaryDir can remove the tree. A path that does not exist just makes chmod fail.
    static void restore(const QTemporaryDir &root)
    {
        for (const QString &path : {root.filePath(QStringLiteral("Astrel/Korvan")),
                                    root.filePath(QStringLiteral("Astrel/Korvan/.repo/projects"))})
            setMode(path, 0755);
    }

private slots:
    void forUpdates_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("detail");
        QTest::newRow("the user's own") << "own" << Problem::None << QString();
        QTest::newRow("another user's, without temp/") << "another user's" << Problem::OtherUsersFolder
                                                       << "belongs to another user";
        QTest::newRow("the user's own, read-only, without temp/") << "read-only" << Problem::NotWritable
                                                                  << "cannot be written";
        QTest::newRow("the user's own, read-only, with temp/") << "read-only, with temp/" << Problem::NotWritable
                                                               << "cannot be written";
        QTest::newRow("temp/ of another user") << "temp/ of another user" << Problem::OtherUsersFolder
                                               << "belongs to another user";
        QTest::newRow("temp/ is a file") << "temp/ a file" << Problem::Unusable << "not a folder";
    }
    void forUpdates()
    {
        QFETCH(QString, setup);
        QFETCH(Problem, problem);
        QFETCH(QString, detail);
        QTemporaryDir root;
        QString skip;
        const QString dir = prepare(root, setup, &skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        const InstallationAccess::Verdict verdict = InstallationAccess::forUpdates(dir);
        // Runs before any QCOMPARE, since a failing compare returns from the slot and would leave
        // read-only folders behind.
        restore(root);
        QCOMPARE(verdict.problem, problem);
        QVERIFY2(verdict.detail.contains(detail), qPrintable(verdict.detail));
        // Every problem has an update message, and only None has none.
        QCOMPARE(InstallationAccess::updateText(problem).isEmpty(), problem == Problem::None);
        // On a pass, temp/ must carry no group or others permission bits; 0x0077 masks exactly
        // those bits in QFile::Permissions.
        if (problem == Problem::None)
            QCOMPARE(QFileInfo(dir + QStringLiteral("/temp")).permissions() & QFile::Permissions(0x0077),
                     QFile::Permissions());
    }

    void forDownloads_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("detail");
        QTest::newRow("the user's own") << "own" << Problem::None << QString();
        QTest::newRow("another user's (root's /opt, say)") << "another user's" << Problem::OtherUsersFolder
                                                           << "belongs to another user";
        QTest::newRow("the user's own, read-only") << "read-only" << Problem::NotWritable << "cannot be written";
        // The detail must name the folder inside .repo, not the installation folder.
        QTest::newRow("the tool's folder read-only") << "read-only .repo" << Problem::NotWritable
                                                     << "/.repo/projects cannot be written";
    }
    void forDownloads()
    {
        QFETCH(QString, setup);
        QFETCH(Problem, problem);
        QFETCH(QString, detail);
        QTemporaryDir root;
        QString skip;
        const QString dir = prepare(root, setup, &skip);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        const InstallationAccess::Verdict verdict = InstallationAccess::forDownloads(dir);
        restore(root);
        QCOMPARE(verdict.problem, problem);
        QVERIFY2(verdict.detail.contains(detail), qPrintable(verdict.detail));
        QCOMPARE(InstallationAccess::downloadText(problem).isEmpty(), problem == Problem::None);
    }
};

QTEST_GUILESS_MAIN(TestInstallationAccess)
#include "tst_installationaccess.moc"
