#include "directorydeleter.h"
#include "fixturetree.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

namespace {

QStringList deleteAndLog(const QString &path)
{
    QStringList lines;
    DirectoryDeleter([&lines](const QString &line) { lines << line; }).deleteDirectory(path);
    return lines;
}

bool isGone(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

const QFileDevice::Permissions kReadOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
const QFileDevice::Permissions kReadOnlyFolder =
    kReadOnlyFile | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// The permission bits stored with a file; the "User" bits Qt adds say what
// the running user may do, which for root is everything.
QFileDevice::Permissions storedPermissions(const QString &path)
{
    return QFile::permissions(path)
           & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

class TestDirectoryDeleter : public QObject
{
    Q_OBJECT

private slots:
    void logNamesEveryEntryInOrder()
    {
        FixtureTree tree;
        QVERIFY(tree.isValid());
        for (const char *file : {"b.txt", "A.txt", "Korvan", "lib/x.so", "lib/deep/y", "z.txt"})
            QVERIFY(tree.addFile(tree.path(QString::fromUtf8(file))));
        QVERIFY(tree.addFolder(tree.path(QStringLiteral("empty"))));

        const QString r = tree.root();
        const QStringList expected = {
            "del file" + r + "/A.txt",
            "del file" + r + "/b.txt",
            "del path" + r + "/empty",
            "del path" + r + "/empty",
            "del file" + r + "/Korvan",
            "del file" + r + "/lib/deep/y",
            "del path" + r + "/lib/deep",
            "del path" + r + "/lib/deep",
            "del file" + r + "/lib/x.so",
            "del path" + r + "/lib",
            "del path" + r + "/lib",
            "del file" + r + "/z.txt",
            "del path" + r,
        };
        QCOMPARE(deleteAndLog(r), expected);
        QVERIFY(isGone(r));
    }

    // Links inside the tree point at a folder and a file outside it and back
    // at the tree itself: each is removed as a link, nothing outside changes
    // and the walk never enters a link.
    void linksAreRemovedNotFollowed()
    {
        FixtureTree tree;
        QVERIFY(tree.isValid());
        const QString outsideFolder = tree.outside() + QStringLiteral("/projects");
        const QString outsideFile = tree.outside() + QStringLiteral("/notes.txt");
        QVERIFY(tree.addFile(outsideFolder + QStringLiteral("/keep.txt")));
        QVERIFY(tree.addFile(outsideFile));
        QVERIFY(tree.addFile(tree.path(QStringLiteral("Korvan"))));
        QVERIFY(tree.addLink(tree.path(QStringLiteral("folder link")), outsideFolder));
        QVERIFY(tree.addLink(tree.path(QStringLiteral("file link")), outsideFile));
        QVERIFY(tree.addLink(tree.path(QStringLiteral("sub/loop")), tree.root()));

        const QString r = tree.root();
        const QStringList expected = {
            "del file" + r + "/file link",
            "del file" + r + "/folder link",
            "del file" + r + "/Korvan",
            "del file" + r + "/sub/loop",
            "del path" + r + "/sub",
            "del path" + r + "/sub",
            "del path" + r,
        };
        QCOMPARE(deleteAndLog(r), expected);
        QVERIFY(isGone(r));
        QCOMPARE(FixtureTree::entries(tree.outside()),
                 QStringList({"notes.txt", "projects", "projects/keep.txt"}));
    }

    // Hidden entries are not listed, so they and the folders holding them
    // stay; the folders' lines are written all the same.
    void hiddenEntriesStay()
    {
        FixtureTree tree;
        QVERIFY(tree.isValid());
        for (const char *file : {"Korvan", "sub/.cache", "sub/v.txt", ".config/settings"})
            QVERIFY(tree.addFile(tree.path(QString::fromUtf8(file))));

        const QString r = tree.root();
        const QStringList expected = {
            "del file" + r + "/Korvan",
            "del file" + r + "/sub/v.txt",
            "del path" + r + "/sub",
            "del path" + r + "/sub",
            "del path" + r,
        };
        QCOMPARE(deleteAndLog(r), expected);
        QCOMPARE(FixtureTree::entries(r),
                 QStringList({".config", ".config/settings", "sub", "sub/.cache"}));
    }

    // Read-only files and folders go, after owner write permission is added
    // to the folders. A link or a hard link in a read-only folder goes without
    // the permissions of the file outside changing: removing an entry needs
    // write on its folder, not on the entry. (A test run as root passes
    // trivially: permissions do not stop root; its unprivileged run counts.)
    void readOnlyEntriesAreRemoved()
    {
        FixtureTree tree;
        QVERIFY(tree.isValid());
        const QString target = tree.outside() + QStringLiteral("/shared.txt");
        QVERIFY(tree.addFile(target));
        QVERIFY(QFile::setPermissions(target, kReadOnlyFile));
        QVERIFY(tree.addFile(tree.path(QStringLiteral("ro.txt"))));
        QVERIFY(QFile::setPermissions(tree.path(QStringLiteral("ro.txt")), kReadOnlyFile));
        QVERIFY(tree.addLink(tree.path(QStringLiteral("locked/a link")), target));
        QVERIFY(tree.addFile(tree.path(QStringLiteral("locked/f.txt"))));
        QCOMPARE(::link(QFile::encodeName(target).constData(),
                        QFile::encodeName(tree.path(QStringLiteral("locked/a hard link"))).constData()),
                 0);
        QVERIFY(QFile::setPermissions(tree.path(QStringLiteral("locked")), kReadOnlyFolder));

        deleteAndLog(tree.root());
        QVERIFY(isGone(tree.root()));
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(storedPermissions(target), kReadOnlyFile);
    }

    void pathsThatAreNoFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty path") << "empty";
        QTest::newRow("missing path") << "missing";
        QTest::newRow("a file, removed") << "file";
        QTest::newRow("a link to a folder, removed as a link") << "link";
    }

    // Nothing is logged and nothing but the path itself is removed.
    void pathsThatAreNoFolder()
    {
        QFETCH(QString, kind);
        FixtureTree tree;
        QVERIFY(tree.isValid());
        QVERIFY(tree.addFile(tree.outside() + QStringLiteral("/keep.txt")));
        QString path;
        if (kind == QLatin1String("missing")) {
            path = tree.path(QStringLiteral("nothing"));
        } else if (kind == QLatin1String("file")) {
            path = tree.path(QStringLiteral("file.txt"));
            QVERIFY(tree.addFile(path));
        } else if (kind == QLatin1String("link")) {
            path = tree.path(QStringLiteral("link"));
            QVERIFY(tree.addLink(path, tree.outside()));
        }

        QCOMPARE(deleteAndLog(path), QStringList());
        if (!path.isEmpty())
            QVERIFY(isGone(path));
        QVERIFY(QFileInfo::exists(tree.outside() + QStringLiteral("/keep.txt")));
        QVERIFY(QFileInfo(tree.root()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestDirectoryDeleter)
#include "tst_directorydeleter.moc"
