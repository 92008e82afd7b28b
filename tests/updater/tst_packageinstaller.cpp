/*
 * Exercises PackageInstaller and its helpers under Qt Test: entry-name resolution, the update
 * record and its log, the install journal's text form, and whole installs of zip packages into a
 * throwaway installation. The install tests build an Installation, write a package with
 * writePackage or writeRawPackage, snapshot the tree with treeSnapshot, run install, and then
 * compare the returned paths, errorString and the tree. A refused or failed install must return an
 * empty list and leave the snapshot unchanged. A successful one returns the installed paths in
 * package order, with folder entries ending in a slash. Hooks set before install (setFreeSpace,
 * setCheck) let tests observe and steer the free-space query and the package check.
 */
#include "entrypath.h"
#include "installationlayout.h"
#include "installjournal.h"
#include "packageinstaller.h"
#include "testsupport.h"
#include "updaterecord.h"

#include <QDir>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCodec>
#include <QtTest>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read and write for the owner only. permissions() also reports the User bits when the test's user
// owns the file, so both pairs are needed for an exact QCOMPARE.
constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner
                                        | QFile::ReadUser | QFile::WriteUser;

// An installation directory with a blank and non-ASCII characters in its
// path, holding two installed files and the temp folder.
struct Installation
{
    // Declared first because dir and package are initialised from its path. It removes everything
    // under it when the Installation goes out of scope.
    QTemporaryDir root;
    // canonicalFilePath resolves links in the temporary location. Paths built from dir then
    // compare equal to resolved paths, such as those read back through /proc.
    QString dir = QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/Korvan 安装");
    // Beside the installation rather than inside it, so the package never appears in a
    // treeSnapshot of dir.
    QString package = QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/package.zip");

    Installation()
    {
        // dir and lib are created only through these writeFile calls.
        writeFile(dir + QStringLiteral("/Korvan"), "old program");
        // Executable, so a replacement that carries no mode can be checked to keep this mode.
        QFile::setPermissions(dir + QStringLiteral("/Korvan"), kExecutable);
        writeFile(dir + QStringLiteral("/lib/data.txt"), "old data");
        // The staging folder exists before any install. installsOverInstallation expects it to be
        // empty afterwards.
        QDir().mkpath(dir + QLatin1Char('/') + QLatin1String(kTempDirName));
    }
};

} // namespace

// Lets QVector<RawEntry> serve as a data column in refusedEntries_data.
Q_DECLARE_METATYPE(RawEntry)

class TestPackageInstaller : public QObject
{
    Q_OBJECT

private slots:
    void resolveEntryPath_data();
    void resolveEntryPath();
    void record_data();
    void record();
    void appendRecord();
    void installsOverInstallation();
    void permissionsOfEntriesWithoutMode();
    void refusesFolderWhereFileGoes();
    void failedMoveRestoresInstallation();
    void sizeWithinFreeSpace_data();
    void sizeWithinFreeSpace();
    void checkRunsOnAPrivateCopy_data();
    void checkRunsOnAPrivateCopy();
    void gbkNamesFromInfoZip();
    void entryNames_data();
    void entryNames();
    void refusedEntries_data();
    void refusedEntries();
    void journalRoundTrip();
    void damagedJournal_data();
    void damagedJournal();
};

// Each row maps an archive entry name to the path under /opt/Korvan it should resolve to. Accepted
// names are cleaned, so ./ and inner .. steps vanish and a trailing slash is dropped. A backslash,
// control character, drive prefix, absolute path or climb above the root refuses the name.
void TestPackageInstaller::resolveEntryPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // null: refused

    const QString d = QStringLiteral("/opt/Korvan");
    QTest::newRow("plain file") << "Korvan" << d + "/Korvan";
    QTest::newRow("nested file") << "lib/data.txt" << d + "/lib/data.txt";
    QTest::newRow("folder entry") << "lib/" << d + "/lib";
    QTest::newRow("current-folder step") << "./a" << d + "/a";
    QTest::newRow("parent step that stays inside") << "a/../b" << d + "/b";
    QTest::newRow("non-ASCII name") << "文档/说明.txt" << d + "/文档/说明.txt";
    // A letter followed by a colon at the very start counts as a drive; here the colon is further
    // in, so ab:c stays an ordinary name.
    QTest::newRow("colon after the first letter") << "ab:c" << d + "/ab:c";
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("parent") << "../x" << QString();
    QTest::newRow("absolute") << "/abs" << QString();
    QTest::newRow("drive letter with slash") << "C:/x" << QString();
    QTest::newRow("drive letter without slash") << "c:x" << QString();
    QTest::newRow("parent steps past the root") << "a/../../x" << QString();
    QTest::newRow("backslash separator") << "..\\x" << QString();
    QTest::newRow("backslash inside a name") << "a\\b" << QString();
    // Would land in /opt/Korvan2/x, which shares the text prefix /opt/Korvan yet lies outside it,
    // so it must still be refused.
    QTest::newRow("sibling with a longer name") << "../Korvan2/x" << QString();
    // Resolves to the installation directory itself, which no entry may name.
    QTest::newRow("the directory itself") << "a/.." << QString();
    QTest::newRow("current folder") << "./" << QString();
    QTest::newRow("line break") << "a\nb" << QString();
    QTest::newRow("carriage return in a folder") << "a\r/b" << QString();
    // U+0085 is a C1 control and is refused like the C0 line break and carriage return above.
    QTest::newRow("C1 control character") << QString::fromUtf8("a\u0085b") << QString();
}

void TestPackageInstaller::resolveEntryPath()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString resolved = ::resolveEntryPath(QStringLiteral("/opt/Korvan"), name);
    QCOMPARE(resolved, expected);
    // QCOMPARE treats a null and an empty QString as equal, so null-ness is compared on its own to
    // tell a refusal from an empty result.
    QCOMPARE(resolved.isNull(), expected.isNull());
}

// Expected bytes of updateRecord: the bracketed program path, the time, size with the path count
// in brackets, then the paths joined by newlines and closed with \n\r. With no paths, the space
// after the count is followed directly by \n\r.
void TestPackageInstaller::record_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("three files")
        << "/opt/Korvan/Korvan" << QStringList{"/opt/Korvan/a", "/opt/Korvan/lib/", "/opt/Korvan/lib/b"}
        << QByteArray("Update app [/opt/Korvan/Korvan] at 2024-03-05 07:08:09size [3] "
                      "/opt/Korvan/a\n/opt/Korvan/lib/\n/opt/Korvan/lib/b\n\r");
    QTest::newRow("empty result")
        << "/opt/Korvan/Korvan" << QStringList()
        << QByteArray("Update app [/opt/Korvan/Korvan] at 2024-03-05 07:08:09size [0] \n\r");
    QTest::newRow("outside Latin-1 becomes question marks, Latin-1 stays one byte")
        << "/opt/K ü 安装/Korvan" << QStringList{"/opt/K ü 安装/文档"}
        << QByteArray("Update app [/opt/K \xfc ?" "?/Korvan] at 2024-03-05 07:08:09size [1] /opt/K \xfc ?" "?/?" "?\n\r");
    // %1%2 must come out literally, as it would not if the path went through a format string.
    QTest::newRow("percent signs stay as they are")
        << "/opt/%1%2/Korvan" << QStringList{"/opt/%1%2/a"}
        << QByteArray("Update app [/opt/%1%2/Korvan] at 2024-03-05 07:08:09size [1] /opt/%1%2/a\n\r");
}

void TestPackageInstaller::record()
{
    QFETCH(QString, program);
    QFETCH(QStringList, installed);
    QFETCH(QByteArray, expected);
    // A fixed local time, so the expected text can hold its formatted form, 2024-03-05 07:08:09.
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    QCOMPARE(updateRecord(program, when, installed), expected);
}

// Two appends to one log concatenate the records byte for byte, creating the file on first use. A
// log whose folder is missing makes appendUpdateRecord return false without creating that folder.
void TestPackageInstaller::appendRecord()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("update.log"));
    QVERIFY(appendUpdateRecord(log, "first\n\r"));
    QVERIFY(appendUpdateRecord(log, "second\n\r"));
    QCOMPARE(readFile(log), QByteArray("first\n\rsecond\n\r"));

    QVERIFY(!appendUpdateRecord(dir.filePath(QStringLiteral("missing/update.log")), "x"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// Replaces both old files and adds a file under a new non-ASCII folder; each file takes the mode
// stored in its entry.
void TestPackageInstaller::installsOverInstallation()
{
    Installation inst;
    QVERIFY(writePackage(inst.package, {
        {"Korvan", "new program", kExecutable},
        {"lib/", {}, kExecutable},
        {"lib/data.txt", "new data", kPrivate},
        {"文档/说明.txt", "readme", kPrivate},
    }));

    PackageInstaller installer(inst.dir);
    const QStringList installed = installer.install(inst.package);
    QCOMPARE(installer.errorString(), QString());
    QCOMPARE(installed, QStringList({inst.dir + "/Korvan", inst.dir + "/lib/", inst.dir + "/lib/data.txt",
                                     inst.dir + "/文档/说明.txt"}));
    QCOMPARE(readFile(inst.dir + "/Korvan"), QByteArray("new program"));
    QCOMPARE(readFile(inst.dir + "/lib/data.txt"), QByteArray("new data"));
    QCOMPARE(readFile(inst.dir + "/文档/说明.txt"), QByteArray("readme"));
    // lib/data.txt held the default mode of a newly written file before; an exact match with
    // kPrivate shows the entry's mode replaced it.
    QCOMPARE(QFileInfo(inst.dir + "/Korvan").permissions(), kExecutable);
    QCOMPARE(QFileInfo(inst.dir + "/lib/data.txt").permissions(), kPrivate);
    // Nothing of the staging folder is left behind.
    QCOMPARE(QDir(inst.dir + "/" + kTempDirName).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestPackageInstaller::permissionsOfEntriesWithoutMode()
{
    // Packages made on Windows carry no Unix mode: the replaced program must
    // stay executable, and a new file gets the usual mode of a new file.
    Installation inst;
    // Both entries are given without a mode.
    QVERIFY(writePackage(inst.package, {{"Korvan", "new program"}, {"new.txt", "new"}}));

    PackageInstaller installer(inst.dir);
    // Two paths: the two files, with no folder entries in this package.
    QCOMPARE(installer.install(inst.package).size(), 2);
    QCOMPARE(QFileInfo(inst.dir + "/Korvan").permissions(), kExecutable);
    // Only the owner's execute bit is checked, since the rest of a new file's mode depends on the
    // umask.
    QVERIFY(!(QFileInfo(inst.dir + "/new.txt").permissions() & QFile::ExeOwner));
    QCOMPARE(readFile(inst.dir + "/Korvan"), QByteArray("new program"));
}

// A file entry named lib where the installation holds a folder lib refuses the whole package,
// including Korvan's replacement, and the tree stays as snapshotted.
void TestPackageInstaller::refusesFolderWhereFileGoes()
{
    Installation inst;
    QVERIFY(writePackage(inst.package, {{"Korvan", "new program"}, {"lib", "a file over a folder"}}));
    const QStringList before = treeSnapshot(inst.dir);

    PackageInstaller installer(inst.dir);
    QCOMPARE(installer.install(inst.package), QStringList());
    QVERIFY(!installer.errorString().isEmpty());
    QCOMPARE(treeSnapshot(inst.dir), before);
}

void TestPackageInstaller::failedMoveRestoresInstallation()
{
    // A folder of the installation that its owner made read-only: moving a
    // file into it fails after the program has been replaced.
    if (::geteuid() == 0)
        QSKIP("root may write into a read-only folder; the unprivileged run of this test covers it");
    Installation inst;
    // locked holds a file, so it exists before the install and is part of the snapshot.
    QVERIFY(writeFile(inst.dir + "/locked/old.txt", "old"));
    // Read and search only: existing files stay listable, but nothing can be created inside.
    QVERIFY(QFile::setPermissions(inst.dir + "/locked", QFile::ReadOwner | QFile::ExeOwner));
    // Listed so that Korvan and brand-new/ come before locked/file.txt fails, leaving a rollback
    // with both a replaced file and a new folder to undo.
    QVERIFY(writePackage(inst.package, {
        {"Korvan", "new program", kExecutable},
        {"brand-new/file.txt", "new"},
        {"locked/file.txt", "cannot arrive"},
    }));
    const QStringList before = treeSnapshot(inst.dir);

    PackageInstaller installer(inst.dir);
    const QStringList installed = installer.install(inst.package);
    // Write access is restored right after install, before any check can end the test, so the
    // temporary folder can still be removed.
    QVERIFY(QFile::setPermissions(inst.dir + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(installed, QStringList());
    // The error names the entry that could not be moved.
    QVERIFY2(installer.errorString().contains("locked/file.txt"), qPrintable(installer.errorString()));
    QCOMPARE(treeSnapshot(inst.dir), before);
    // The old program content is back, not only the listing.
    QCOMPARE(readFile(inst.dir + "/Korvan"), QByteArray("old program"));
}

// What a package unpacks to must fit the free space of the installation's
// file system (and the cap, tested with the program).
void TestPackageInstaller::sizeWithinFreeSpace_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("installed");
    // The package unpacks to exactly 3 MiB: 1 MiB in a.bin plus 2 MiB in sub/b.bin, with the
    // folder entry adding nothing. So free space equal to the size passes and one byte less
    // refuses.
    const qint64 size = 3 * 1024 * 1024;
    QTest::newRow("fits") << size << true;
    QTest::newRow("a byte too large") << size - 1 << false;
    // -1 reports that free space is unknown, and the install goes ahead.
    QTest::newRow("free space unknown") << qint64(-1) << true;
}

void TestPackageInstaller::sizeWithinFreeSpace()
{
    QFETCH(qint64, free);
    QFETCH(bool, installed);
    Installation inst;
    const QByteArray mib(1024 * 1024, 'x');
    // Three entries, so a successful install returns three paths, sub/ included.
    QVERIFY(writePackage(inst.package, {{"a.bin", mib}, {"sub/", {}}, {"sub/b.bin", mib + mib}}));
    const QStringList before = treeSnapshot(inst.dir);

    PackageInstaller installer(inst.dir);
    QString asked;
    // Stands in for the real free-space query; asked records which folder the query was about.
    installer.setFreeSpace([&](const QString &dir) {
        asked = dir;
        return free;
    });
    QCOMPARE(installer.install(inst.package).size(), installed ? 3 : 0);
    // cleanPath drops a trailing slash or ./ step, so the query must be about the installation
    // folder itself.
    QCOMPARE(QDir::cleanPath(asked), inst.dir);
    if (!installed)
        QCOMPARE(treeSnapshot(inst.dir), before);
}

void TestPackageInstaller::checkRunsOnAPrivateCopy_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << true;
    QTest::newRow("refused") << false;
}

// The check gets the copy that is then unpacked, open, readable only by its
// owner in a folder only its owner can enter; a refusal writes nothing, and
// no copy stays either way.
void TestPackageInstaller::checkRunsOnAPrivateCopy()
{
    QFETCH(bool, accepted);
    Installation inst;
    QVERIFY(writePackage(inst.package, {{"lib/data.txt", "new data"}}));
    const QByteArray packageBytes = readFile(inst.package);
    const QStringList before = treeSnapshot(inst.dir);

    PackageInstaller installer(inst.dir);
    QString copyPath;
    QByteArray checked;
    QFile::Permissions copyMode;
    QFile::Permissions folderMode;
    // The check gets the package as a QIODevice plus a place for its reason. Returning false
    // refuses the install, and *why ends up in errorString.
    installer.setCheck([&](QIODevice *package, QString *why) {
        auto *file = qobject_cast<QFile *>(package);
        if (!file)
            return false;
        // The copy is reached through its descriptor only; the system
        // names the file that descriptor is open on.
        copyPath = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(file->handle()));
        // Reads from the current position, so checked equals the whole package only if the device
        // is handed over at its start.
        checked = file->readAll();
        // Modes are taken while the copy is still open, since it is gone once install returns.
        copyMode = QFile::permissions(copyPath);
        folderMode = QFile::permissions(QFileInfo(copyPath).path());
        *why = QStringLiteral("refused by the test");
        return accepted;
    });
    const QStringList installed = installer.install(inst.package);
    // The copy holds exactly the package's bytes.
    QCOMPARE(checked, packageBytes);
    // Every group and other bit; the copy's folder must have none of them.
    constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                           | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(copyMode, kPrivate);
    QVERIFY(!(folderMode & kOthers));
    // The copy lives in a folder whose name begins with update- inside the installation's temp
    // folder.
    QVERIFY2(copyPath.startsWith(inst.dir + "/temp/update-"), qPrintable(copyPath));
    // The copy and its folder are both removed after install, whether it was accepted or refused.
    QVERIFY(!QFileInfo::exists(copyPath));
    QVERIFY(!QFileInfo::exists(QFileInfo(copyPath).path()));
    if (accepted) {
        QCOMPARE(installed, QStringList({inst.dir + "/lib/data.txt"}));
        QCOMPARE(readFile(inst.dir + "/lib/data.txt"), QByteArray("new data"));
    } else {
        QCOMPARE(installed, QStringList());
        // The check's reason is carried into errorString.
        QVERIFY(installer.errorString().contains(QStringLiteral("refused by the test")));
        QCOMPARE(treeSnapshot(inst.dir), before);
    }
}

// Info-ZIP's zip on a system whose names are GBK (a Chinese Windows, or
// Linux in zh_CN.GBK) writes the names' bytes as they are, without the UTF-8
// flag.
void TestPackageInstaller::gbkNamesFromInfoZip()
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty())
        QSKIP("Info-ZIP's zip is not installed (scripts/deps.sh installs it)");
    Installation inst;
    QTemporaryDir maker;
    const QByteArray chinese = QStringLiteral("中文.txt").toUtf8();
    const QByteArray material = QStringLiteral("资料.txt").toUtf8();
    for (const QByteArray &name : {chinese, material}) {
        // The file named by its GBK bytes.
        const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(QString::fromUtf8(name));
        const QByteArray path = QFile::encodeName(maker.path()) + '/' + gbk;
        // O_EXCL fails if the name already exists.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        // Each file's content is its own UTF-8 name, so reading back shows which archive name
        // landed where.
        QCOMPARE(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
        ::close(fd);
    }
    QProcess zipping;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C keeps the machine's locale out of how zip treats the names.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    zipping.setProcessEnvironment(env);
    zipping.setWorkingDirectory(maker.path());
    // -r on . stores the names relative to maker with no folder prefix; -q silences zip's output.
    zipping.start(zip, {QStringLiteral("-q"), QStringLiteral("-r"), inst.package, QStringLiteral(".")});
    // Waits up to 30 seconds; a timeout, crash or nonzero exit code fails the test.
    QVERIFY(zipping.waitForFinished(30000) && zipping.exitStatus() == QProcess::NormalExit
            && zipping.exitCode() == 0);

    PackageInstaller installer(inst.dir);
    const QStringList installed = installer.install(inst.package);
    QVERIFY2(installer.errorString().isEmpty(), qPrintable(installer.errorString()));
    // Two entries: zip adds none for . itself.
    QCOMPARE(installed.size(), 2);
    QCOMPARE(readFile(inst.dir + "/中文.txt"), chinese);
    QCOMPARE(readFile(inst.dir + "/资料.txt"), material);
}

// Each row is one raw entry: its name bytes, general-purpose flags where 0x0800 is the zip UTF-8
// flag, extra-field bytes, and the name it must install as. The rows set the precedence: the flag
// first, then a Unicode Path field that matches the stored bytes, then the bytes read as UTF-8 or
// GBK.
void TestPackageInstaller::entryNames_data()
{
    QTest::addColumn<QByteArray>("name");     // the bytes in the archive
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("installedAs");

    const QString material = QStringLiteral("资料.txt");
    const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(material);
    QTest::newRow("UTF-8, flagged") << material.toUtf8() << 0x0800 << QByteArray() << material;
    QTest::newRow("UTF-8, not flagged (7-Zip, bsdtar)") << material.toUtf8() << 0 << QByteArray() << material;
    QTest::newRow("GBK") << gbk << 0 << QByteArray() << material;
    // A GBK second byte can equal the ASCII backslash, which a path check refuses, so the name
    // must be decoded before that check for it to install.
    QTest::newRow("GBK with a second byte that is a backslash")
        << QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("乗.txt")) << 0 << QByteArray()
        << QStringLiteral("乗.txt");
    // unicodePathField's first argument is the name the field was made for. The field is taken
    // only when that matches the entry's stored bytes, as the next rows show.
    QTest::newRow("the Unicode Path field over the bytes it was made for")
        << QByteArray("??.txt") << 0 << unicodePathField("??.txt", material) << material;
    QTest::newRow("the Unicode Path field over GBK")
        << gbk << 0 << unicodePathField(gbk, material) << material;
    QTest::newRow("a Unicode Path field made for other bytes is not taken")
        << QByteArray("plain.txt") << 0 << unicodePathField("other.txt", material) << QStringLiteral("plain.txt");
    QTest::newRow("the flag wins over the field")
        << QByteArray("flagged.txt") << 0x0800 << unicodePathField("flagged.txt", material)
        << QStringLiteral("flagged.txt");
}

void TestPackageInstaller::entryNames()
{
    QFETCH(QByteArray, name);
    QFETCH(int, flags);
    QFETCH(QByteArray, extra);
    QFETCH(QString, installedAs);
    Installation inst;
    // The fourth RawEntry field is the compression method, 0 here for stored.
    QVERIFY(writeRawPackage(inst.package, {{name, "content", quint16(flags), 0, extra}}));

    PackageInstaller installer(inst.dir);
    QCOMPARE(installer.install(inst.package), QStringList{inst.dir + QLatin1Char('/') + installedAs});
    QCOMPARE(readFile(inst.dir + QLatin1Char('/') + installedAs), QByteArray("content"));
}

// Refused whole, with the installation as it was, saying why.
void TestPackageInstaller::refusedEntries_data()
{
    QTest::addColumn<QVector<RawEntry>>("entries");
    QTest::addColumn<QStringList>("reason"); // parts of the error

    const QString chinese = QStringLiteral("中文.txt");
    const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(chinese);
    // Two different byte names that decode to one path collide just like a name given twice.
    QTest::newRow("a GBK name and the same name in UTF-8")
        << QVector<RawEntry>{{gbk, "first"}, {chinese.toUtf8(), "second", 0x0800}}
        << QStringList{"\"中文.txt\" and \"中文.txt\" both name 中文.txt"};
    QTest::newRow("one name twice")
        << QVector<RawEntry>{{"lib/data.txt", "first"}, {"lib/./data.txt", "second"}}
        << QStringList{"\"lib/data.txt\" and \"lib/./data.txt\" both name lib/data.txt"};
    // The file docs and a path that needs docs as a folder collide on docs.
    QTest::newRow("a file where another entry needs a folder")
        << QVector<RawEntry>{{"docs", "a file"}, {"docs/readme.txt", "inside"}}
        << QStringList{"\"docs\" and \"docs/readme.txt\" both name docs"};
    // Methods 9 and 14 are zip's Deflate64 and LZMA numbers. The error names the entry, the method
    // and that it is not supported.
    QTest::newRow("Deflate64") << QVector<RawEntry>{{"a.txt", "a"}, {"big.bin", "not deflate64", 0, 9}}
                               << QStringList{"\"big.bin\"", "Deflate64 (method 9)", "not supported"};
    QTest::newRow("LZMA") << QVector<RawEntry>{{"a.txt", "a"}, {"big.bin", "not lzma", 0, 14}}
                          << QStringList{"\"big.bin\"", "LZMA (method 14)", "not supported"};
    // Undecodable bytes are shown percent-encoded in the error.
    QTest::newRow("a name that is neither UTF-8 nor GBK")
        << QVector<RawEntry>{{"a.txt", "a"}, {"\xff\xfe.txt", "b"}}
        << QStringList{"%FF%FE.txt", "neither UTF-8 nor GBK"};
    // Three bytes of a name whose characters take two bytes each in GBK, so it ends on a lone lead
    // byte.
    QTest::newRow("GBK cut off after a lead byte")
        << QVector<RawEntry>{{gbk.left(3), "b"}} << QStringList{"neither UTF-8 nor GBK"};
}

void TestPackageInstaller::refusedEntries()
{
    QFETCH(QVector<RawEntry>, entries);
    QFETCH(QStringList, reason);
    Installation inst;
    QVERIFY(writeRawPackage(inst.package, entries));
    const QStringList before = treeSnapshot(inst.dir);

    PackageInstaller installer(inst.dir);
    QCOMPARE(installer.install(inst.package), QStringList());
    // Every listed part must appear somewhere in the error.
    for (const QString &part : reason)
        QVERIFY2(installer.errorString().contains(part), qPrintable(installer.errorString()));
    QCOMPARE(treeSnapshot(inst.dir), before);
}

// Serialises a journal and parses it back. The text holds a versioned title, the phase, then
// folder lines before file lines. A folder mode is written as four octal digits, or - for -1. A
// file line holds kept or added, the size, the CRC as eight lower-case hex digits, and the
// relative path as the rest of the line, so spaces survive.
void TestPackageInstaller::journalRoundTrip()
{
    InstallJournal journal;
    journal.phase = InstallJournal::Phase::RollingBack;
    journal.folders = {{QStringLiteral("文档"), -1}, {QStringLiteral("文档/plug ins"), 0750}};
    journal.files = {{QStringLiteral("Korvan"), true, 1234, 0x0a1b2c3d},
                     {QStringLiteral("文档/plug ins/a b.so"), false, 0, 0xffffffff}};
    const QByteArray text = journalText(journal);
    QCOMPARE(text, QByteArray("Korvan install journal 1\n"
                              "phase rolling-back\n"
                              "folder - \xe6\x96\x87\xe6\xa1\xa3\n"
                              "folder 0750 \xe6\x96\x87\xe6\xa1\xa3/plug ins\n"
                              "file kept 1234 0a1b2c3d Korvan\n"
                              "file added 0 ffffffff \xe6\x96\x87\xe6\xa1\xa3/plug ins/a b.so\n"));
    InstallJournal read;
    QVERIFY(parseJournal(text, &read));
    // Rewriting the parsed journal reproduces the text, so parsing keeps everything journalText
    // writes.
    QCOMPARE(journalText(read), text);
    // 0750 is octal; the field holds the number, not its text.
    QCOMPARE(read.folders.at(1).mode, 0750);
    QCOMPARE(read.files.at(0).crc, quint32(0x0a1b2c3d));
}

// Anything but a whole journal is no journal: a recovery never acts on a
// guess.
void TestPackageInstaller::damagedJournal_data()
{
    QTest::addColumn<QByteArray>("text");
    // head is a valid title and phase. Each row breaks one rule of the format, and parseJournal
    // must return false for every one.
    const QByteArray head = "Korvan install journal 1\nphase moving\n";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("title only") << QByteArray("Korvan install journal 1\n");
    QTest::newRow("another version") << QByteArray("Korvan install journal 2\nphase moving\n");
    QTest::newRow("unknown phase") << QByteArray("Korvan install journal 1\nphase done\n");
    // Without the final newline, the last record counts as cut off.
    QTest::newRow("last line cut off") << head + "file kept 1 00000000 a";
    QTest::newRow("unknown record") << head + "move a b\n";
    // Folder records must all come before file records.
    QTest::newRow("folder after a file") << head + "file added 1 00000000 a\nfolder - b\n";
    // A mode needs exactly four octal digits and may not exceed 07777.
    QTest::newRow("mode of three digits") << head + "folder 755 a\n";
    QTest::newRow("mode beyond 07777") << head + "folder 8000 a\n";
    QTest::newRow("neither kept nor added") << head + "file old 1 00000000 a\n";
    QTest::newRow("negative size") << head + "file kept -1 00000000 a\n";
    // The CRC must be exactly eight lower-case hex digits.
    QTest::newRow("short CRC") << head + "file kept 1 0000000 a\n";
    QTest::newRow("upper-case CRC") << head + "file kept 1 0000000A a\n";
    // Paths face entry-name rules: not empty, not absolute, no climb out of the installation,
    // valid UTF-8, no control characters.
    QTest::newRow("empty path") << head + "file kept 1 00000000 \n";
    QTest::newRow("absolute path") << head + "file kept 1 00000000 /etc/passwd\n";
    QTest::newRow("parent step") << head + "file kept 1 00000000 a/../../b\n";
    QTest::newRow("path that is no UTF-8") << head + "file kept 1 00000000 \xff\n";
    QTest::newRow("control character") << head + "folder - a\rb\n";
}

void TestPackageInstaller::damagedJournal()
{
    QFETCH(QByteArray, text);
    InstallJournal journal;
    QVERIFY(!parseJournal(text, &journal));
}

// Runs the tests without a GUI application object; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPackageInstaller)
#include "tst_packageinstaller.moc"
