#include "privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What stands at the folder's path before the check.
enum class Setup { Missing, Folder, FolderOfAnotherUser, File, LinkToPrivateFolder, DanglingLink, NoParent };

// A uid that is not the test's own, for a folder chown() hands away.
constexpr uid_t kOtherUser = 65533;

mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestPrivateFolder : public QObject
{
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("mode");        // of the folder that stands there, or the umask it is made under
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reason");  // a part of errorString() when refused
        QTest::addColumn<int>("modeAfter");   // of what stands at the path afterwards

        QTest::newRow("missing, made under umask 000") << Setup::Missing << 0000 << true << QString() << 0700;
        QTest::newRow("missing, made under umask 077") << Setup::Missing << 0077 << true << QString() << 0700;
        QTest::newRow("own folder that others may read is made private")
            << Setup::Folder << 0755 << true << QString() << 0700;
        QTest::newRow("own folder the owner cannot write is made usable")
            << Setup::Folder << 0500 << true << QString() << 0700;
        QTest::newRow("own folder everybody may write is refused")
            << Setup::Folder << 0777 << false << QStringLiteral("other users") << 0777;
        QTest::newRow("own folder with the sticky bit, still writable by others")
            << Setup::Folder << 01777 << false << QStringLiteral("other users") << 01777;
        QTest::newRow("own folder its group may write is refused")
            << Setup::Folder << 0770 << false << QStringLiteral("its group") << 0770;
        QTest::newRow("private folder of another user")
            << Setup::FolderOfAnotherUser << 0700 << false << QStringLiteral("another user") << 0700;
        QTest::newRow("a file") << Setup::File << 0600 << false << QStringLiteral("not a folder") << 0600;
        QTest::newRow("a link to a private folder")
            << Setup::LinkToPrivateFolder << 0700 << false << QStringLiteral("symbolic link") << 0777;
        QTest::newRow("a dangling link") << Setup::DanglingLink << 0 << false << QStringLiteral("symbolic link") << 0777;
        QTest::newRow("the folder that would hold it is missing")
            << Setup::NoParent << 0 << false << QStringLiteral("cannot create") << 0;
    }

    void check()
    {
        QFETCH(Setup, setup);
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        QFETCH(int, modeAfter);

        QTemporaryDir root;
        QString path = root.filePath(QStringLiteral("temp"));
        const QByteArray native = QFile::encodeName(path);
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        switch (setup) {
        case Setup::Missing:
        case Setup::DanglingLink:
            break;
        case Setup::Folder:
            QVERIFY(QDir().mkdir(path));
            QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
            break;
        case Setup::FolderOfAnotherUser:
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user; the run as root covers it");
            QVERIFY(QDir().mkdir(path));
            QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
            QCOMPARE(::chown(native.constData(), kOtherUser, kOtherUser), 0);
            break;
        case Setup::File: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
            break;
        }
        case Setup::LinkToPrivateFolder:
            QVERIFY(QDir().mkdir(elsewhere));
            QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), mode_t(mode)), 0);
            QVERIFY(QFile::link(elsewhere, path));
            break;
        case Setup::NoParent:
            path = root.filePath(QStringLiteral("missing/temp"));
            break;
        }
        if (setup == Setup::DanglingLink)
            QVERIFY(QFile::link(elsewhere, path));

        const mode_t savedMask = ::umask(setup == Setup::Missing ? mode_t(mode) : 022);
        const PrivateFolder folder(path);
        ::umask(savedMask);

        QCOMPARE(folder.isValid(), accepted);
        QCOMPARE(folder.descriptor() >= 0, accepted);
        QCOMPARE(folder.path(), path);
        if (accepted) {
            QCOMPARE(folder.errorString(), QString());
            struct stat opened {};
            QCOMPARE(::fstat(folder.descriptor(), &opened), 0);
            QVERIFY(S_ISDIR(opened.st_mode));
            QVERIFY(::fcntl(folder.descriptor(), F_GETFD) & FD_CLOEXEC);
        } else {
            QVERIFY2(folder.errorString().contains(reason), qPrintable(folder.errorString()));
            QVERIFY2(folder.errorString().contains(path), qPrintable(folder.errorString()));
        }
        QCOMPARE(int(modeOf(path)), modeAfter);
        // What a link points at is never touched.
        if (setup == Setup::LinkToPrivateFolder)
            QCOMPARE(int(modeOf(elsewhere)), mode);
        if (setup == Setup::DanglingLink)
            QVERIFY(!QFileInfo::exists(elsewhere));
    }
};

QTEST_GUILESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
