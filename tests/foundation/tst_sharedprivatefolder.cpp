// The private folder of the single-instance socket, in a place that other
// users share. Runs as root and, registered UNPRIVILEGED, as nobody: the
// other user's entries are nobody's in the first run and root's in the
// second.
#include "privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// The mode bits and owner of path itself, links not followed; -1 when nothing is there.
struct Entry
{
    int mode = -1;
    uid_t owner = 0;
    bool isFolder = false;
    bool isLink = false;
};
Entry entryAt(const QString &path)
{
    struct stat info;
    Entry entry;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return entry;
    entry.mode = int(info.st_mode & 07777);
    entry.owner = info.st_uid;
    entry.isFolder = S_ISDIR(info.st_mode);
    entry.isLink = S_ISLNK(info.st_mode);
    return entry;
}

} // namespace

class TestSharedPrivateFolder : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // What is at the path before, and what make() leaves there.
    void ownEntries_data()
    {
        QTest::addColumn<QString>("before"); // missing, folder 0755, folder 0700, link, dangling link, file
        QTest::newRow("missing: made") << "missing";
        QTest::newRow("a folder open to others: narrowed") << "folder 0755";
        QTest::newRow("a folder of the user's own: kept") << "folder 0700";
        QTest::newRow("a link to a folder: replaced, its target untouched") << "link";
        QTest::newRow("a link to nothing: replaced") << "dangling link";
        QTest::newRow("a file: replaced") << "file";
    }
    void ownEntries()
    {
        QFETCH(QString, before);
        const QString folder = path(QString::fromLatin1(QTest::currentDataTag()));
        const QString target = folder + QStringLiteral(" target");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0755) == 0);
        if (before.startsWith(QLatin1String("folder"))) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/kept")));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), before.endsWith(QLatin1String("0755")) ? 0755 : 0700) == 0);
        } else if (before == QLatin1String("link")) {
            QVERIFY(QFile::link(target, folder));
        } else if (before == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(path(QStringLiteral("nothing here")), folder));
        } else if (before == QLatin1String("file")) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QString error;
        QVERIFY2(PrivateFolder::makeInSharedPlace(folder, &error), qPrintable(error));
        const Entry made = entryAt(folder);
        QVERIFY(made.isFolder && !made.isLink);
        QCOMPARE(made.mode, 0700);
        QCOMPARE(made.owner, ::geteuid());
        QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/kept")), before.startsWith(QLatin1String("folder")));
        QCOMPARE(entryAt(target).mode, 0755);
        // Asked again, nothing changes.
        QVERIFY(PrivateFolder::makeInSharedPlace(folder, &error));
        QCOMPARE(entryAt(folder).mode, 0700);
    }

    // Another user's folder or link in the place is never used, changed or
    // followed.
    void otherUsersEntries_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("another user's folder") << false;
        QTest::newRow("another user's link") << true;
    }
    void otherUsersEntries()
    {
        QFETCH(bool, link);
        QString other;
        if (::geteuid() == 0) {
            other = path(link ? QStringLiteral("nobody's link") : QStringLiteral("nobody's folder"));
            const QString target = path(QStringLiteral("root's folder"));
            QVERIFY(QDir().mkpath(target));
            if (link)
                QVERIFY(QFile::link(target, other));
            else
                QVERIFY(QDir().mkpath(other));
            QVERIFY(::lchown(QFile::encodeName(other).constData(), kNobody, kNobody) == 0);
            if (!link)
                QVERIFY(::chmod(QFile::encodeName(other).constData(), 0777) == 0);
        } else {
            // Root's, which an unprivileged user cannot change anyway.
            other = link ? QStringLiteral("/bin") : QStringLiteral("/");
            QVERIFY(entryAt(other).isLink == link);
            QVERIFY(entryAt(other).owner != ::geteuid());
        }
        const Entry before = entryAt(other);

        QString error;
        QVERIFY(!PrivateFolder::makeInSharedPlace(other, &error));
        QVERIFY(!error.isEmpty());
        const Entry after = entryAt(other);
        QCOMPARE(after.mode, before.mode);
        QCOMPARE(after.owner, before.owner);
        QCOMPARE(after.isLink, before.isLink);
    }

    void aFolderThatCannotBeMade()
    {
        QString error;
        QVERIFY(!PrivateFolder::makeInSharedPlace(path(QStringLiteral("no such folder/private")), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSharedPrivateFolder)
#include "tst_sharedprivatefolder.moc"
