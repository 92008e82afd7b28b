/*
 * Checks that PrivateFolder, given a path, either ends with a folder of mode 0700 held open as a
 * close-on-exec descriptor, or refuses with a Refusal and an error string that names the path.
 * check() builds one kind of thing at the path inside a temporary directory, constructs the folder
 * under a chosen umask, then compares the refusal, the descriptor and the mode left behind. Cases
 * that need other users run only as root: they hand entries to fixed uids, or start a separate
 * probe process through setpriv and read its refusal, mode and reason from its output.
 * withoutPermissions runs the same probe where mode changes do not stick, either under a preloaded
 * library or on an exFAT image mounted in a private mount namespace.
 */
#include "privatefolder.h"
#include "testfiles.h"
#include "unusualplaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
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
// The unprivileged user the probe runs as in the two-user cases.
constexpr uid_t kProbeUser = 65534;

// Uses lstat, so a link reports its own mode rather than its target's; the mask keeps the
// permission and special bits and drops the file type, and 0 means nothing stands at the path,
// which the NoParent row relies on.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// lchown changes a link itself, never its target, so planted links can be handed away without
// touching what they point at; the group is set to the same number as the uid.
bool giveTo(const QString &path, uid_t uid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

// chmod follows links, so callers use this only on folders and files.
bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// What the probe (another process applying the rule) found.
struct Probe
{
    // -1 stays in exitCode, refusal and mode when the probe crashed, was killed or printed no
    // refusal block; anotherUsersEntries tests refusal < 0 for that.
    int exitCode = -1;
    int refusal = -1;
    int mode = -1;
    QString reason;
    QString output; // all of it, for messages
};

// Output is stdout and stderr merged; the result block is three lines, "refusal N", "mode OOO"
// with the mode in octal, then the reason, and the last such block wins.
Probe runProbe(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Probe probe;
    // Waits at most 120 seconds; on timeout the process is killed and reaped so readAll still
    // returns what it had printed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    probe.output = QString::fromUtf8(process.readAll());
    // A crash or kill counts as -1, so QCOMPARE(probe.exitCode, 0) fails for it instead of reading
    // a stale exit code.
    probe.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QStringList lines = probe.output.split(QLatin1Char('\n'));
    // The bound i + 2 < size keeps the reason line in range; for "refusal 3\nmode 755\nreason\n"
    // the split gives four items, i = 0 matches, mid(8) gives 3 and "755" read in base 8 gives
    // 0755.
    for (int i = 0; i + 2 < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("refusal ")) && lines.at(i + 1).startsWith(QLatin1String("mode "))) {
            probe.refusal = lines.at(i).mid(8).toInt();
            probe.mode = lines.at(i + 1).mid(5).toInt(nullptr, 8);
            probe.reason = lines.at(i + 2);
        }
    }
    return probe;
}

// Looks in PATH first, then in /usr/sbin and /sbin, which PATH may leave out.
bool hasProgram(const char *name)
{
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty()
           || !QStandardPaths::findExecutable(QLatin1String(name), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                   .isEmpty();
}

// Mounts a fresh exFAT image at $2 through a loop device in the mount
// namespace of the shell (unshare), runs the probe ($3) on temp/ there and
// unmounts; 77 when the file system cannot be had.
constexpr char kExfatScript[] =
    "img=$1; mnt=$2; probe=$3\n"
    "dev=$(losetup -f --show \"$img\") || { echo 'no loop device'; exit 77; }\n"
    "trap 'umount \"$mnt\" 2>/dev/null; losetup -d \"$dev\" 2>/dev/null' EXIT\n"
    "mount.exfat-fuse \"$dev\" \"$mnt\" >/dev/null 2>&1 || { echo 'exFAT cannot be mounted'; exit 77; }\n"
    "\"$probe\" \"$mnt/temp\"\n";

} // namespace

using Refusal = PrivateFolder::Refusal;

// Needed so the enums can be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(PrivateFolder::Refusal)

class TestPrivateFolder : public QObject
{
    Q_OBJECT
private slots:
    // For Missing rows the mode column is the umask; the two umask rows both expect 0700, so the
    // made folder does not follow the umask. Every own folder, whatever its mode, ends at 0700;
    // another user's folder is refused and left as it was.
    void check_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("mode");        // of the folder that stands there, or the umask it is made under
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("reason");  // a part of errorString() when refused
        QTest::addColumn<int>("modeAfter");   // of what stands at the path afterwards

        QTest::newRow("missing, made under umask 000") << Setup::Missing << 0000 << Refusal::None << QString() << 0700;
        QTest::newRow("missing, made under umask 077") << Setup::Missing << 0077 << Refusal::None << QString() << 0700;
        QTest::newRow("own folder that others may read is made private")
            << Setup::Folder << 0755 << Refusal::None << QString() << 0700;
        // The owner cannot write a 0500 folder, yet it is accepted and given 0700, not refused.
        QTest::newRow("own folder the owner cannot write is made usable")
            << Setup::Folder << 0500 << Refusal::None << QString() << 0700;
        // An earlier version made it with the umask: the user's own, so made private.
        QTest::newRow("own folder of umask 002 (0775) is made private")
            << Setup::Folder << 0775 << Refusal::None << QString() << 0700;
        QTest::newRow("own folder its group may write is made private")
            << Setup::Folder << 0770 << Refusal::None << QString() << 0700;
        QTest::newRow("own folder everybody may write is made private")
            << Setup::Folder << 0777 << Refusal::None << QString() << 0700;
        // 01777 ends at exactly 0700, so the sticky bit is cleared as well, since modeOf keeps
        // bits above the permissions.
        QTest::newRow("own folder with the sticky bit, writable by others, is made private")
            << Setup::Folder << 01777 << Refusal::None << QString() << 0700;
        QTest::newRow("private folder of another user")
            << Setup::FolderOfAnotherUser << 0700 << Refusal::OtherOwner << QStringLiteral("another user") << 0700;
        // Refused even though it is open to everybody, and its 0777 is left unchanged.
        QTest::newRow("open folder of another user")
            << Setup::FolderOfAnotherUser << 0777 << Refusal::OtherOwner << QStringLiteral("another user") << 0777;
        QTest::newRow("a file") << Setup::File << 0600 << Refusal::NotAFolder << QStringLiteral("not a folder") << 0600;
        // modeAfter 0777 is the link's own mode as lstat reads it; the target's mode is checked
        // separately at the end.
        QTest::newRow("a link to a private folder")
            << Setup::LinkToPrivateFolder << 0700 << Refusal::Link << QStringLiteral("symbolic link") << 0777;
        QTest::newRow("a dangling link")
            << Setup::DanglingLink << 0 << Refusal::Link << QStringLiteral("symbolic link") << 0777;
        // Nothing is created, so modeOf finds nothing and gives 0.
        QTest::newRow("the folder that would hold it is missing")
            << Setup::NoParent << 0 << Refusal::Unavailable << QStringLiteral("cannot create") << 0;
    }

    // Builds the row's setup under root, constructs PrivateFolder once, then checks its state and
    // what it left on disk.
    void check()
    {
        QFETCH(Setup, setup);
        QFETCH(int, mode);
        QFETCH(Refusal, refusal);
        QFETCH(QString, reason);
        const bool accepted = refusal == Refusal::None;
        QFETCH(int, modeAfter);

        // Everything is made under this directory, which is removed when the test returns.
        QTemporaryDir root;
        QString path = root.filePath(QStringLiteral("temp"));
        const QByteArray native = QFile::encodeName(path);
        // The target of both link setups; for DanglingLink it is never created.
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
            // Skipped without root, since chown to kOtherUser needs it.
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
            // Points the path into a folder that does not exist; native keeps the old path but is
            // not used again in this case.
            path = root.filePath(QStringLiteral("missing/temp"));
            break;
        }
        // Made after the switch so the link points at elsewhere, which does not exist.
        if (setup == Setup::DanglingLink)
            QVERIFY(QFile::link(elsewhere, path));

        // The umask is process-wide: the row's value is used only for Missing, where PrivateFolder
        // itself creates the folder, and the old mask is restored right after construction so
        // later steps and tests are unaffected.
        const mode_t savedMask = ::umask(setup == Setup::Missing ? mode_t(mode) : 022);
        const PrivateFolder folder(path);
        ::umask(savedMask);

        QCOMPARE(folder.refusal(), refusal);
        QCOMPARE(folder.isValid(), accepted);
        QCOMPARE(folder.descriptor() >= 0, accepted);
        // path() returns the path as given, on refusal too.
        QCOMPARE(folder.path(), path);
        if (accepted) {
            QCOMPARE(folder.errorString(), QString());
            struct stat opened {};
            QCOMPARE(::fstat(folder.descriptor(), &opened), 0);
            QVERIFY(S_ISDIR(opened.st_mode));
            // FD_CLOEXEC keeps the descriptor from being inherited by programs the process
            // executes.
            QVERIFY(::fcntl(folder.descriptor(), F_GETFD) & FD_CLOEXEC);
        } else {
            // A refusal's message must both give the reason and name the path.
            QVERIFY2(folder.errorString().contains(reason), qPrintable(folder.errorString()));
            QVERIFY2(folder.errorString().contains(path), qPrintable(folder.errorString()));
        }
        QCOMPARE(int(modeOf(path)), modeAfter);
        // What a link points at is never touched.
        if (setup == Setup::LinkToPrivateFolder)
            QCOMPARE(int(modeOf(elsewhere)), mode);
        // The dangling link is not followed: nothing is created at its target.
        if (setup == Setup::DanglingLink)
            QVERIFY(!QFileInfo::exists(elsewhere));
    }

    // What others put into a folder of the user's while it was open to them
    // goes once it is private; the user's own entries stay, and nothing a
    // link points at is touched.
    void foreignEntriesRemoved_data()
    {
        // Runs from an open, a group-writable and an already private mode; the foreign entries go
        // in each case.
        QTest::addColumn<int>("mode");
        QTest::newRow("made under umask 002 (0775)") << 0775;
        QTest::newRow("open to the group (0770)") << 0770;
        QTest::newRow("private already (0700)") << 0700;
    }
    // As root, temp gets the test's own log and staging folder, plus entries handed to kOtherUser:
    // a package, a link to a file outside, and a staging tree with a link out and a file still of
    // the test's own. Only the two own top-level entries may remain, so the own file inside the
    // foreign tree goes with it, and the file outside must keep its content, so removal never
    // followed a link.
    void foreignEntriesRemoved()
    {
        QFETCH(int, mode);
        if (::geteuid() != 0)
            QSKIP("only root can put another user's entries in place; the run as root covers it");
        QTemporaryDir root;
        const QString temp = root.filePath(QStringLiteral("temp"));
        const QString outside = root.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(temp + QStringLiteral("/update-abc123")));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeTestFile(outside + QStringLiteral("/keep.txt"), "outside"));
        QVERIFY(writeTestFile(temp + QStringLiteral("/update.log"), "own log"));
        QVERIFY(writeTestFile(temp + QStringLiteral("/update-abc123/kept.txt"), "own staging"));
        // Another user's: a package, a link where the dialog writes, a
        // staging folder of theirs holding a link out and a file of the user's.
        QVERIFY(writeTestFile(temp + QStringLiteral("/Korvan_9.9.9.9.zip"), "planted"));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"), temp + QStringLiteral("/update.tmp")));
        const QString planted = temp + QStringLiteral("/update-zzz999");
        QVERIFY(QDir().mkpath(planted + QStringLiteral("/new/lib")));
        QVERIFY(writeTestFile(planted + QStringLiteral("/new/lib/data.txt"), "foreign"));
        QVERIFY(QFile::link(outside, planted + QStringLiteral("/new/out")));
        QVERIFY(writeTestFile(planted + QStringLiteral("/new/lib/own.txt"), "own, in theirs"));
        // own.txt is left out of this list and stays the test's own, inside a folder of the other
        // user.
        for (const QString &path : {temp + QStringLiteral("/Korvan_9.9.9.9.zip"), temp + QStringLiteral("/update.tmp"),
                                    planted, planted + QStringLiteral("/new"), planted + QStringLiteral("/new/lib"),
                                    planted + QStringLiteral("/new/lib/data.txt"), planted + QStringLiteral("/new/out")})
            QVERIFY(giveTo(path, kOtherUser));
        // 0755 leaves only its owner able to write it.
        QVERIFY(setMode(planted, 0755));
        QVERIFY(setMode(temp, mode_t(mode)));

        const PrivateFolder folder(temp);
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        QCOMPARE(int(modeOf(temp)), 0700);
        // Hidden, System and NoDotAndDotDot list every kind of entry, and sorting by name fixes
        // the order compared.
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({QStringLiteral("update-abc123"), QStringLiteral("update.log")}));
        QCOMPARE(readTestFile(temp + QStringLiteral("/update-abc123/kept.txt")), QByteArray("own staging"));
        // The link update.tmp pointed here; its target's content must survive the removal.
        QCOMPARE(readTestFile(outside + QStringLiteral("/keep.txt")), QByteArray("outside"));
    }

    // The rule applied by a user who is not root (the probe, run through
    // setpriv), in a temp/ of theirs, to entries of a third user: root may
    // remove anything, an ordinary user only what the folders allow.
    void anotherUsersEntries_data()
    {
        // refusal is an int because the probe reports it as a number.
        QTest::addColumn<QString>("entry");   // what the third user has in temp/
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a file") << "file" << int(Refusal::None) << true;
        QTest::newRow("a folder open to all, with a file") << "open folder" << int(Refusal::None) << true;
        QTest::newRow("a folder only they may write, with a file")
            << "closed folder" << int(Refusal::ForeignEntries) << false;
    }
    // temp belongs to kProbeUser with mode 0775, and the entry to kOtherUser. As that non-root
    // user the probe can unlink a file in its own folder and empty and remove a 0777 folder, but
    // cannot remove the file in a 0755 folder, so that folder stays and ForeignEntries is
    // reported.
    void anotherUsersEntries()
    {
        QFETCH(QString, entry);
        QFETCH(int, refusal);
        QFETCH(bool, removed);
        if (::geteuid() != 0)
            QSKIP("needs root to act as two other users; the run as root covers it");
        if (!hasProgram("setpriv"))
            QSKIP("setpriv (util-linux) is not installed");
        QTemporaryDir root;
        // Opened to 0755 so the probe user can reach temp inside it.
        QVERIFY(setMode(root.path(), 0755));
        const QString temp = root.filePath(QStringLiteral("temp"));
        const QString planted = temp + QStringLiteral("/update-zzz999");
        QVERIFY(QDir().mkpath(temp));
        if (entry == QLatin1String("file")) {
            QVERIFY(writeTestFile(planted, "planted"));
            QVERIFY(giveTo(planted, kOtherUser));
        } else {
            QVERIFY(QDir().mkpath(planted));
            QVERIFY(writeTestFile(planted + QStringLiteral("/data.txt"), "planted"));
            QVERIFY(giveTo(planted, kOtherUser) && giveTo(planted + QStringLiteral("/data.txt"), kOtherUser));
            QVERIFY(setMode(planted, entry == QLatin1String("open folder") ? 0777 : 0755));
        }
        QVERIFY(giveTo(temp, kProbeUser));
        QVERIFY(setMode(temp, 0775));

        const QString id = QString::number(kProbeUser);
        // setpriv sets the real and effective uid and gid to the probe user and drops all
        // supplementary groups, so the probe keeps nothing of root's.
        const Probe probe = runProbe(QStringLiteral("setpriv"),
                                     {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                      QStringLiteral("--clear-groups"), QStringLiteral(PROBE_BIN), temp});
        // No refusal block plus "Permission denied" means the probe could not even be started as
        // that user, so the case is skipped rather than failed.
        if (probe.refusal < 0 && probe.output.contains(QLatin1String("Permission denied")))
            QSKIP(qPrintable(QStringLiteral("the probe cannot run as uid %1: %2").arg(id, probe.output)));
        QCOMPARE(probe.exitCode, 0);
        QVERIFY2(probe.refusal == refusal, qPrintable(probe.output));
        // Even when refusing for a foreign entry, the probe has already made temp 0700.
        QCOMPARE(probe.mode, 0700);
        QCOMPARE(QFileInfo::exists(planted), !removed);
        // The reason must name the entry left behind and say it is another user's.
        if (!removed)
            QVERIFY2(probe.reason.contains(QLatin1String("update-zzz999"))
                         && probe.reason.contains(QLatin1String("another user")),
                     qPrintable(probe.reason));
    }

    // A file system without Linux permissions takes a change of mode and
    // keeps the mode it had: the folder is refused as one that cannot be
    // kept private, never taken for private. Always through a library that
    // makes a folder keep its modes; as root also on a real exFAT.
    void withoutPermissions_data()
    {
        // Two rows use the preloaded library, with and without a temp/ already there; one uses a
        // real exFAT image.
        QTest::addColumn<QString>("fileSystem");
        QTest::addColumn<int>("modeBefore"); // of a temp/ there already; -1: none
        QTest::newRow("fixed modes, temp/ made there") << "fixed modes" << -1;
        QTest::newRow("fixed modes, temp/ of 0755 there") << "fixed modes" << 0755;
        QTest::newRow("exFAT, temp/ made there") << "exFAT" << -1;
    }
    // temp sits under mnt/, the folder the library is given as its root and the exFAT mount point.
    void withoutPermissions()
    {
        QFETCH(QString, fileSystem);
        QFETCH(int, modeBefore);
        QTemporaryDir root;
        const QString temp = root.filePath(QStringLiteral("mnt/temp"));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("mnt"))));
        Probe probe;
        if (fileSystem == QLatin1String("fixed modes")) {
            if (modeBefore >= 0) {
                QVERIFY(QDir().mkpath(temp));
                QVERIFY(setMode(temp, mode_t(modeBefore)));
            }
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The library loads into the probe only, through LD_PRELOAD, and the variable below
            // tells it which folder to act on.
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FIXEDMODES_SHIM));
            // Appended, not replaced, so existing sanitizer options stay; verify_asan_link_order=0
            // stops an AddressSanitizer build from aborting because a preloaded library comes
            // before its runtime.
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS"))
                                                           + QStringLiteral(":verify_asan_link_order=0"));
            env.insert(QStringLiteral("KORVAN_FIXEDMODES_ROOT"), root.filePath(QStringLiteral("mnt")));
            probe = runProbe(QStringLiteral(PROBE_BIN), {temp}, env);
        } else {
            // A non-empty reason from exfatUnavailable skips the row.
            if (const QString why = exfatUnavailable(); !why.isEmpty())
                QSKIP(qPrintable(why));
            const QString image = root.filePath(QStringLiteral("exfat.img"));
            QString why;
            QVERIFY2(makeExfatImage(image, &why), qPrintable(why));
            // unshare -m with private propagation gives the shell its own mount namespace, so the
            // mount is not seen outside it; the second "sh" is $0, making image $1, mnt $2 and the
            // probe $3 in the script.
            probe = runProbe(QStringLiteral("unshare"),
                             {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                              QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(kExfatScript),
                              QStringLiteral("sh"), image, root.filePath(QStringLiteral("mnt")),
                              QStringLiteral(PROBE_BIN)});
            // 77 is the script's exit for a missing loop device or exFAT mount; a failed unshare
            // skips too.
            if (probe.exitCode == 77 || probe.output.contains(QLatin1String("unshare failed")))
                QSKIP(qPrintable(QStringLiteral("no exFAT file system to be had here: ") + probe.output.trimmed()));
        }
        // The probe must have ended normally, refused as CannotKeepPrivate, reported a mode other
        // than 0700 and said why.
        QCOMPARE(probe.exitCode, 0);
        QVERIFY2(probe.refusal == int(Refusal::CannotKeepPrivate), qPrintable(probe.output));
        QVERIFY2(probe.mode != 0700, qPrintable(probe.output));
        QVERIFY2(probe.reason.contains(QLatin1String("no Linux permissions")), qPrintable(probe.reason));
    }
};

// Runs without a GUI application, as nothing here needs widgets.
QTEST_GUILESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
