/*
 * Installs a ZIP package into an installation directory under an exclusive lock on its temp
 * folder, and recovers updates that earlier runs left cut off. install() takes one fixed path:
 * recover leftovers, make a staging folder, copy the package into it, run the optional check, list
 * and vet every entry (readEntries), unpack into new/ (stage), compare with the installation and
 * build the journal (prepare), then hand over to InstallTransaction to move the files into place
 * or roll back. m_entries is shared state: readEntries fills it in archive order, and stage and
 * prepare rely on that order and index it by position. recover() runs only the leftover step.
 */
#include "packageinstaller.h"

#include "entryname.h"
#include "entrypath.h"
#include "folderops.h"
#include "installationlayout.h"
#include "installationfolder.h"
#include "installtransaction.h"
#include "platform.h"
#include "privatefolder.h"
#include "safefile.h"
#include "updaterecord.h"
#include "updatesizelimit.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The check, the listing and the unpacking all read this one copy in the private staging folder,
// made once.
constexpr char kPackageCopyName[] = "package.zip";
constexpr char kNewFolder[] = "new/";
constexpr char kOldFolder[] = "old/";
// Both the package copy and the unpacking move data in blocks of this size, through one buffer
// allocated once per call.
constexpr qint64 kCopyBlockBytes = 1024 * 1024;
constexpr int kStagingNameAttempts = 100;
// A leftover set aside is named <staging folder>.set-aside-<local time>
// (and -2, -3 ... should that be taken): no staging folder name, so neither
// a run nor the main program's start takes it up again, and nothing removes it.
constexpr char kSetAsideInfix[] = ".set-aside-";
// Local time to the second; the attempt suffix in setAside keeps two set-asides made in the same
// second apart.
constexpr char kSetAsideTimeFormat[] = "yyyyMMdd-hhmmss";
constexpr int kSetAsideAttempts = 100;
// sizeof counts the terminating NUL, which is why the constructor draws with bounded(sizeof - 1):
// indices 0 to 61, letters and digits only.
constexpr char kStagingNameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// A staged file whose entry carries no mode: the mode a new file gets (the
// umask applies), unless it replaces one.
constexpr mode_t kNewFileMode = 0666;
// Used for the package copy, and for staged files that carry a mode, so that nobody else can read
// them until fchmod gives the entry its own mode.
constexpr mode_t kPrivateFileMode = 0600;

// The mask and folder type of the Unix st_mode bits, which a ZIP made on Unix keeps in the upper
// 16 bits of the external attributes; 0x10 is the MS-DOS directory attribute in the low byte.
constexpr quint32 kUnixFileTypeMask = 0170000;
constexpr quint32 kUnixFolderType = 0040000;
constexpr quint32 kDosFolderAttribute = 0x10;

constexpr int kBytesPerMiB = 1024 * 1024;

// Any one of three signs makes an entry a folder. Example: externalAttr 0x41ED0000 shifted right
// by 16 is 040755, and masked that is 040000, a folder.
bool isFolderEntry(const QuaZipFileInfo64 &info, const QString &name)
{
    return name.endsWith(QLatin1Char('/')) || (info.externalAttr & kDosFolderAttribute)
           || ((info.externalAttr >> 16) & kUnixFileTypeMask) == kUnixFolderType;
}

// The folder entry that names the installation itself, as
// `bsdtar --format zip` writes it first: nothing to create, so it is skipped.
bool isInstallationItself(const QuaZipFileInfo64 &info, const QString &name)
{
    // Both spellings count only when isFolderEntry also says folder; anything else with such a
    // name goes on to the visitor.
    return (name == QLatin1String("./") || name == QLatin1String(".")) && isFolderEntry(info, name);
}

// The compression methods minizip unpacks.
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
// The general purpose flag of an encrypted entry.
constexpr quint16 kEncryptedFlag = 0x0001;

// The name of a compression method of the ZIP format (APPNOTE 4.4.5).
QString methodName(quint16 method)
{
    struct Method
    {
        quint16 id;
        const char *name;
    };
    // A linear lookup that is used only for error messages; an id not in the table gets the
    // generic wording.
    static const Method methods[] = {
        {1, "Shrink"},  {6, "Implode"},    {9, "Deflate64"}, {10, "PKWARE DCL Implode"},
        {12, "BZIP2"},  {14, "LZMA"},      {18, "IBM TERSE"}, {19, "IBM LZ77"},
        {93, "Zstandard"}, {94, "MP3"},    {95, "XZ"},       {96, "JPEG"},
        {97, "WavPack"}, {98, "PPMd"},     {99, "AES encryption"},
    };
    for (const Method &known : methods) {
        if (known.id == method)
            return QLatin1String(known.name);
    }
    return QStringLiteral("an unknown method");
}

// The entry's name and extra field as the archive holds them.
bool rawEntry(QuaZip &zip, QByteArray *name, QByteArray *extra)
{
    // First asks with no buffers to learn the lengths of the name and the extra field, then sizes
    // the arrays and asks again to fill them. The raw bytes let EntryName::decode read the name
    // with the entry's flags and extra field.
    unz_file_info64 info {};
    unzFile file = zip.getUnzFile();
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name->resize(int(info.size_filename));
    extra->resize(int(info.size_file_extra));
    return unzGetCurrentFileInfo64(file, &info, name->data(), uLong(name->size()), extra->data(),
                                   uLong(extra->size()), nullptr, 0)
           == UNZ_OK;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

mode_t modeOf(QFile::Permissions permissions)
{
    struct Bit
    {
        QFile::Permissions permissions;
        mode_t mode;
    };
    // Owner and user flags both map to the owner bits. Example:
    // ReadOwner|WriteOwner|ReadGroup|ReadOther gives 0644; a flag missing from the table adds
    // nothing.
    static const Bit bits[] = {
        {QFile::ReadOwner | QFile::ReadUser, S_IRUSR}, {QFile::WriteOwner | QFile::WriteUser, S_IWUSR},
        {QFile::ExeOwner | QFile::ExeUser, S_IXUSR},   {QFile::ReadGroup, S_IRGRP},
        {QFile::WriteGroup, S_IWGRP},                  {QFile::ExeGroup, S_IXGRP},
        {QFile::ReadOther, S_IROTH},                   {QFile::WriteOther, S_IWOTH},
        {QFile::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const Bit &bit : bits) {
        if (permissions & bit.permissions)
            mode |= bit.mode;
    }
    return mode;
}

using FolderOps::Descriptor;

// Removes a staging folder: its journal first, so that a removal cut off
// leaves nothing but a leftover to remove.
bool removeStaging(int tempFd, const QString &name, int stagingFd)
{
    // A negative stagingFd (a folder made but never opened) skips the journal and removes the tree
    // at once; a journal that cannot be removed leaves the whole tree in place.
    return (stagingFd < 0 || removeJournal(stagingFd)) && FolderOps::removeTree(tempFd, name);
}

// The staging folder of one run, in temp/; removed with the object unless
// kept (it then holds the only copy of files that could not be put back).
class StagingFolder
{
public:
    explicit StagingFolder(int tempFd)
        : m_tempFd(tempFd)
    {
        // Tries up to 100 random names. Only EEXIST tries again; any other mkdirat error ends the
        // search. Mode 0700 keeps the staged files to the owner.
        for (int attempt = 0; attempt < kStagingNameAttempts; ++attempt) {
            QString name = QLatin1String(kStagingPrefix);
            for (int i = 0; i < kStagingSuffixLength; ++i)
                name += QLatin1Char(kStagingNameLetters[QRandomGenerator::global()->bounded(
                    int(sizeof(kStagingNameLetters)) - 1)]);
            if (::mkdirat(tempFd, native(name).constData(), 0700) == 0) {
                // The name is recorded before the open, so that even when the open fails the
                // destructor still removes the folder it made.
                m_name = name;
                m_fd = FolderOps::openFolder(tempFd, name);
                if (m_fd < 0)
                    m_error = SafeFile::errorText(errno);
                return;
            }
            if (errno != EEXIST) {
                m_error = SafeFile::errorText(errno);
                return;
            }
        }
        m_error = QStringLiteral("every name taken");
    }
    ~StagingFolder()
    {
        // A kept folder, or one never made (empty name), is left alone; a failed removal can only
        // be warned about here.
        if (!m_name.isEmpty() && !m_kept && !removeStaging(m_tempFd, m_name, m_fd))
            qWarning("cannot remove the staging folder %s: %s", qUtf8Printable(m_name),
                     qUtf8Printable(SafeFile::errorText(errno)));
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    QString name() const { return m_name; }
    QString errorString() const { return m_error; }
    void keep() { m_kept = true; }

private:
    int m_tempFd;
    int m_fd = -1;
    QString m_name;
    QString m_error;
    bool m_kept = false;
};

} // namespace

// The root is cleaned and given a trailing slash, so m_root plus a relative path such as "bin/app"
// is a full path. Free space comes from freeBytesAt until setFreeSpace replaces it.
PackageInstaller::PackageInstaller(const QString &targetDir)
    : m_root(Platform::withTrailingSlash(QDir::cleanPath(targetDir)))
    , m_freeSpace(freeBytesAt)
{
}

void PackageInstaller::setFreeSpace(FreeSpace freeSpace)
{
    m_freeSpace = std::move(freeSpace);
}

void PackageInstaller::setCheck(Check check)
{
    m_check = std::move(check);
}

bool PackageInstaller::lock(const PrivateFolder &temp)
{
    // One run at a time: a second one waits here until the first has ended.
    if (!temp.isValid())
        return fail(QStringLiteral("temp folder refused: %1").arg(temp.errorString()));
    // flock blocks until the lock is free, and the lock lasts while temp's descriptor stays open,
    // so it covers the whole install or recover call.
    if (::flock(temp.descriptor(), LOCK_EX) != 0)
        return fail(QStringLiteral("cannot lock %1: %2").arg(temp.path(), SafeFile::errorText(errno)));
    return true;
}

RecoveryStatus PackageInstaller::recover()
{
    m_error.clear();
    // Opens and locks temp, then runs the same leftover recovery that install runs first; any
    // failure before that is Unfinished, with the reason in m_error.
    const PrivateFolder temp(m_root + QLatin1String(kTempDirName));
    if (!lock(temp))
        return RecoveryStatus::Unfinished;
    const InstallationFolder installation(m_root);
    if (!installation.isValid()) {
        fail(installation.errorString());
        return RecoveryStatus::Unfinished;
    }
    return recoverLeftovers(installation, temp.descriptor());
}

QStringList PackageInstaller::install(const QString &packagePath)
{
    // Both are reset because readEntries appends to m_entries and a failure sets m_error only on
    // the path that fails.
    m_error.clear();
    m_entries.clear();
    const PrivateFolder temp(m_root + QLatin1String(kTempDirName));
    if (!lock(temp))
        return {};
    const InstallationFolder installation(m_root);
    if (!installation.isValid()) {
        fail(installation.errorString());
        return {};
    }
    // A leftover set aside stands in the way of nothing.
    if (recoverLeftovers(installation, temp.descriptor()) == RecoveryStatus::Unfinished)
        return {};

    // work removes its folder when install returns, on every path, unless keep() is called below.
    StagingFolder work(temp.descriptor());
    if (!work.isValid()) {
        fail(QStringLiteral("cannot create a staging folder in %1: %2").arg(temp.path(), work.errorString()));
        return {};
    }
    QFile package;
    // Nothing below changes the installation before writeJournal succeeds: the copy is checked,
    // then listed entry by entry, then unpacked, then journaled.
    if (!copyPackage(packagePath, work.fd(), &package))
        return {};
    QString why;
    if (m_check && !m_check(&package, &why)) {
        fail(QStringLiteral("refused %1: %2").arg(packagePath, why));
        return {};
    }
    if (!readEntries(&package, packagePath))
        return {};
    if (m_entries.isEmpty()) {
        fail(QStringLiteral("the package %1 holds no entries").arg(packagePath));
        return {};
    }
    InstallJournal journal;
    // stage relies on readEntries having filled m_entries in archive order; prepare then compares
    // them with the installation and fills the journal.
    if (!stage(&package, packagePath, work.fd()) || !prepare(work.fd(), &journal))
        return {};

    InstallTransaction transaction(installation, work.fd(), journal);
    if (!transaction.writeJournal(InstallJournal::Phase::Moving)) {
        fail(transaction.errorString());
        return {};
    }
    if (!transaction.moveIntoPlace()) {
        // The move error is saved first because rollBack may replace errorString with its own
        // failures, and the caller should learn why the install failed.
        const QString error = transaction.errorString();
        if (!transaction.rollBack()) {
            // When not every kept file could be put back, the staging folder and its journal stay,
            // and recoverLeftovers takes them up on the next run.
            work.keep();
            qWarning("the staging folder %s/%s stays for the next run: %s", qUtf8Printable(temp.path()),
                     qUtf8Printable(work.name()), qUtf8Printable(transaction.errorString()));
        }
        fail(error);
        return {};
    }

    QStringList installed;
    // One path per entry, in archive order, with a trailing slash for folders: the entries "a"
    // (folder) and "a/b.txt" give root+"a/" and root+"a/b.txt". An empty list means failure, since
    // a package with no entries is refused.
    installed.reserve(m_entries.size());
    for (const Entry &entry : qAsConst(m_entries))
        installed << m_root + entry.relativePath + (entry.isDir ? QStringLiteral("/") : QString());
    return installed;
}

RecoveryStatus PackageInstaller::recoverLeftovers(const InstallationFolder &installation, int tempFd)
{
    // Unfinished is never undone once set, and SetAside replaces only Whole, so the result is the
    // worst outcome across all leftover folders.
    RecoveryStatus status = RecoveryStatus::Whole;
    for (const QString &name : FolderOps::entriesStartingWith(tempFd, QLatin1String(kStagingPrefix))) {
        if (!isStagingFolderName(name))
            continue;
        // Only a folder: a package may be named update-1.0.zip.
        const Descriptor staging(FolderOps::openFolder(tempFd, name));
        if (staging.fd() < 0) {
            // errno is saved because isFolder may change it. A name that cannot be opened and is
            // not a folder is no leftover and is passed over.
            const int code = errno;
            if (FolderOps::isFolder(tempFd, name)) {
                fail(QStringLiteral("an update cut off in %1 cannot be opened: %2").arg(name, SafeFile::errorText(code)));
                status = RecoveryStatus::Unfinished;
            }
            continue;
        }
        InstallJournal journal;
        QString unreadable;
        const bool journaled = readJournal(staging.fd(), &journal, &unreadable);
        // A journal that exists but cannot be read or parsed leaves the folder's state unknown, so
        // the folder is renamed out of the way and never acted on.
        if (!unreadable.isEmpty()) {
            if (!setAside(tempFd, name, unreadable))
                status = RecoveryStatus::Unfinished;
            else if (status == RecoveryStatus::Whole)
                status = RecoveryStatus::SetAside;
            continue;
        }
        // With no journal, null is passed and recoverStaging takes the restoreMissingNames path. A
        // leftover that fails to recover stays in place for a later run.
        if (!recoverStaging(installation, staging.fd(), name, journaled ? &journal : nullptr)) {
            status = RecoveryStatus::Unfinished;
            continue;
        }
        // Reached only after recovery succeeded. A failed removal is only warned about, since
        // removeStaging deletes the journal first and what remains is then just a leftover.
        if (!removeStaging(tempFd, name, staging.fd()))
            qWarning("cannot remove the staging folder %s: %s", qUtf8Printable(name),
                     qUtf8Printable(SafeFile::errorText(errno)));
    }
    return status;
}

bool PackageInstaller::recoverStaging(const InstallationFolder &installation, int stagingFd, const QString &name,
                                      const InstallJournal *journal)
{
    const QString cannot = QStringLiteral("an update cut off in %1 cannot be rolled back: %2");
    if (!journal) {
        if (!restoreMissingNames(installation, stagingFd, name))
            return fail(cannot.arg(name, m_error));
        return true;
    }
    InstallTransaction transaction(installation, stagingFd, *journal);
    switch (journal->phase) {
    // A complete journal needs nothing more; the caller then removes the staging folder.
    case InstallJournal::Phase::Complete:
        return true;
    case InstallJournal::Phase::Moving:
        // Finishing is tried only when every file's new content is checked to be at hand.
        // Otherwise, or when a move fails part-way, control falls through to the rollback below.
        if (transaction.canFinish() && transaction.moveIntoPlace()) {
            qInfo("finished the update that was cut off in %s (%d files)", qUtf8Printable(name),
                  journal->files.size());
            return true;
        }
        break;
    // A rollback that was cut off is run again from the start; its steps pass over what is already
    // undone.
    case InstallJournal::Phase::RollingBack:
        break;
    }
    if (!transaction.rollBack())
        return fail(cannot.arg(name, transaction.errorString()));
    qInfo("rolled back the update that was cut off in %s", qUtf8Printable(name));
    return true;
}

// A staging folder without a journal was cut off before the installation
// changed, or was left by an updater that moved old files away before it put
// new ones in their place: a kept file whose name is missing in the
// installation is its only copy. Where its folder is gone there is nothing
// to put it back into; where a link stands on its way, or the rename fails,
// it stays, and so does the staging folder.
bool PackageInstaller::restoreMissingNames(const InstallationFolder &installation, int stagingFd,
                                           const QString &name)
{
    bool restored = true;
    // Each file under old/. Paths that do not resolve inside the root are skipped, so nothing is
    // renamed outside the installation.
    for (const QString &path : FolderOps::listFiles(stagingFd, QLatin1String(kOldFolder))) {
        if (resolveEntryPath(m_root, path).isNull())
            continue;
        const QString target = installation.path(path);
        QString leaf;
        QString why;
        const Descriptor parent(installation.openParent(path, &leaf, &why));
        // A missing parent (ENOENT or ENOTDIR) leaves nowhere to put the file, so it is passed
        // over without counting as a failure.
        if (parent.fd() < 0 && (errno == ENOENT || errno == ENOTDIR))
            continue;
        // A name the installation still has means the kept file is not the only copy, and it is
        // left where it is.
        if (parent.fd() >= 0 && FolderOps::exists(parent.fd(), leaf))
            continue;
        if (parent.fd() < 0
            || ::renameat(stagingFd, native(QLatin1String(kOldFolder) + path).constData(), parent.fd(),
                          native(leaf).constData())
                   != 0) {
            // The file stays in old/, and false makes the caller keep the staging folder.
            restored = false;
            fail(QStringLiteral("cannot put %1 back: %2").arg(target, parent.fd() < 0 ? why : SafeFile::errorText(errno)));
            qWarning("%s", qUtf8Printable(m_error));
            continue;
        }
        qInfo("put back %s, which an update cut off in %s had moved away", qUtf8Printable(target),
              qUtf8Printable(name));
    }
    return restored;
}

bool PackageInstaller::setAside(int tempFd, const QString &name, const QString &why)
{
    // One timestamp serves every attempt and the log record, so the new name and the record agree.
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = now.toString(QLatin1String(kSetAsideTimeFormat));
    const QString tempPath = m_root + QLatin1String(kTempDirName) + QLatin1Char('/');
    // The first try is <name>.set-aside-<stamp>, then <stamp>-2, <stamp>-3 and so on up to -100.
    for (int attempt = 1; attempt <= kSetAsideAttempts; ++attempt) {
        const QString aside = name + QLatin1String(kSetAsideInfix) + stamp
                              + (attempt > 1 ? QStringLiteral("-%1").arg(attempt) : QString());
        // renameNoReplace never overwrites. EEXIST or ENOTEMPTY means the name is taken and the
        // next suffix is tried; any other error ends the loop, and the failure below reports that
        // errno.
        if (!FolderOps::renameNoReplace(tempFd, name, tempFd, aside)) {
            if (errno == EEXIST || errno == ENOTEMPTY)
                continue;
            break;
        }
        qWarning("set aside the update cut off in %s as %s: %s", qUtf8Printable(name), qUtf8Printable(aside),
                 qUtf8Printable(why));
        // A log that cannot be written does not undo the rename; the set-aside still counts as
        // done.
        if (!appendUpdateRecord(tempFd, QLatin1String(kUpdateLogName),
                                setAsideRecord(tempPath + name, tempPath + aside, now, why)))
            qWarning("cannot write %s%s", qUtf8Printable(tempPath), kUpdateLogName);
        return true;
    }
    return fail(QStringLiteral("an update cut off in %1 cannot be recovered (%2) nor set aside: %3")
                    .arg(name, why, SafeFile::errorText(errno)));
}

bool PackageInstaller::copyPackage(const QString &packagePath, int stagingFd, QFile *copy)
{
    QString why;
    // The descriptor passes to source, which closes it (AutoCloseHandle); on failure why holds the
    // reason from SafeFile.
    const int sourceFd = SafeFile::open(AT_FDCWD, packagePath, O_RDONLY, 0, &why);
    QFile source;
    if (sourceFd < 0 || !source.open(sourceFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(QStringLiteral("cannot open the package: %1").arg(why));
    // The limit follows free space at the root. MiB in the message are whole numbers from integer
    // division: a 150.7 MiB package shows as 150.
    const qint64 limit = updateSizeLimit(m_freeSpace(m_root));
    if (source.size() > limit)
        return fail(QStringLiteral("refused %1: %2 MiB, more than the %3 MiB an update may take here")
                        .arg(packagePath)
                        .arg(source.size() / kBytesPerMiB)
                        .arg(limit / kBytesPerMiB));
    // O_EXCL: the copy is always a new file, never one already in the staging folder.
    const int copyFd = SafeFile::open(stagingFd, QLatin1String(kPackageCopyName), O_RDWR | O_CREAT | O_EXCL,
                                      kPrivateFileMode, &why);
    if (copyFd < 0 || !copy->open(copyFd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
        return fail(QStringLiteral("cannot copy the package: %1").arg(why));
    QByteArray block(int(kCopyBlockBytes), Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 read = source.read(block.data(), kCopyBlockBytes);
        if (read < 0)
            return fail(QStringLiteral("cannot read the package %1: %2").arg(packagePath, source.errorString()));
        if (read == 0)
            break;
        // Counting what is read, not the size seen above, keeps a package that grows after the
        // size check within the limit.
        copied += read;
        // The file may grow while it is read.
        if (copied > limit)
            return fail(QStringLiteral("refused %1: it grew past the %2 MiB an update may take here")
                            .arg(packagePath)
                            .arg(limit / kBytesPerMiB));
        if (copy->write(block.constData(), read) != read)
            return fail(QStringLiteral("cannot copy the package %1: %2").arg(packagePath, copy->errorString()));
    }
    // Flushed and rewound so the caller reads from the first byte; the copy stays open read-write
    // for both walks over it.
    if (!copy->flush() || !copy->seek(0))
        return fail(QStringLiteral("cannot copy the package %1: %2").arg(packagePath, copy->errorString()));
    return true;
}

bool PackageInstaller::forEachEntry(QIODevice *package, const QString &packagePath, const EntryVisitor &visit)
{
    // With autoclose off, closing zip leaves the package device open, because forEachEntry walks
    // the same QFile twice: once in readEntries and once in stage.
    QuaZip zip(package);
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("cannot open the package %1 (ZIP error %2)")
                        .arg(packagePath).arg(zip.getZipError()));
    // goToNextFile returns false both at the end and on an error; the check after the loop tells
    // them apart.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        QByteArray rawName;
        QByteArray extra;
        if (!zip.getCurrentFileInfo(&info) || !rawEntry(zip, &rawName, &extra))
            return fail(QStringLiteral("cannot read an entry of %1").arg(packagePath));
        // A null name is refused; the raw bytes go into the message percent-encoded, so any byte
        // stays printable.
        const QString name = EntryName::decode(rawName, info.flags, extra);
        if (name.isNull())
            return fail(QStringLiteral("refused %1: the entry name \"%2\" is neither UTF-8 nor GBK")
                            .arg(packagePath, QString::fromLatin1(rawName.toPercentEncoding("/"))));
        if (isInstallationItself(info, name))
            continue;
        // A visitor that returns false ends the walk; it has already set m_error.
        if (!visit(zip, info, name))
            return false;
    }
    if (zip.getZipError() != UNZ_OK)
        return fail(QStringLiteral("cannot read the package %1 to its end (ZIP error %2)")
                        .arg(packagePath).arg(zip.getZipError()));
    return true;
}

bool PackageInstaller::readEntries(QIODevice *package, const QString &packagePath)
{
    // The sum of the declared sizes of all entries, compared with the limit once the walk is over.
    quint64 unpackedSize = 0;
    // Every path the package names, a file's folders included, and the entry
    // that named it first: no entry is ever installed over another.
    struct Named
    {
        QString entryName;
        bool isDir;
    };
    QHash<QString, Named> named;
    // Example: "a/b/c.txt" claims "a" and "a/b" as folders, then itself as a file. A later entry
    // that names "a/b" as a file collides and is refused; two folder claims on the same path are
    // both accepted.
    const auto claim = [&](const QString &path, bool isDir, const QString &entryName) {
        const auto it = named.constFind(path);
        if (it == named.constEnd()) {
            named.insert(path, {entryName, isDir});
            return true;
        }
        if (isDir && it->isDir)
            return true;
        return fail(QStringLiteral("refused %1: the entries \"%2\" and \"%3\" both name %4")
                        .arg(packagePath, it->entryName, entryName, path));
    };
    const bool listed = forEachEntry(package, packagePath, [&](QuaZip &, const QuaZipFileInfo64 &info,
                                                                const QString &name) {
        // Resolution comes before every other check, so no later step sees a name that resolves
        // outside m_root.
        const QString resolved = resolveEntryPath(m_root, name);
        if (resolved.isNull())
            return fail(QStringLiteral("refused %1: unsafe entry name \"%2\"").arg(packagePath, name));
        if (info.isSymbolicLink())
            return fail(QStringLiteral("refused %1: \"%2\" is a symbolic link").arg(packagePath, name));
        // Here only a trailing slash marks a folder. The method and encryption are checked only
        // for files, which are the only entries whose data is read.
        const bool isDir = name.endsWith(QLatin1Char('/'));
        if (!isDir && info.method != kStored && info.method != kDeflated)
            return fail(QStringLiteral("refused %1: \"%2\" is compressed with %3 (method %4), which is not "
                                       "supported; only stored and deflated entries are")
                            .arg(packagePath, name, methodName(info.method))
                            .arg(info.method));
        if (!isDir && (info.flags & kEncryptedFlag))
            return fail(QStringLiteral("refused %1: \"%2\" is encrypted").arg(packagePath, name));
        // Cutting m_root's length off the resolved path leaves the path relative to the
        // installation, used for all claims and for the entry.
        const QString relative = resolved.mid(m_root.size());
        const QStringList steps = relative.split(QLatin1Char('/'));
        // The prefixes of 1 to size-1 steps, each a folder the entry needs.
        for (int i = 1; i < steps.size(); ++i) {
            if (!claim(steps.mid(0, i).join(QLatin1Char('/')), true, name))
                return false;
        }
        if (!claim(relative, isDir, name))
            return false;
        m_entries.append({relative, isDir, info.getPermissions(), info.uncompressedSize, info.crc});
        // Unpacking stops at the declared size of an entry (more data fails its
        // check), so the declared sizes bound what is written.
        unpackedSize += info.uncompressedSize;
        // Each entry is checked as soon as it is recorded, so the first unsafe destination stops
        // the walk.
        return checkDestination(m_entries.last(), packagePath);
    });
    if (!listed)
        return false;

    // Example: 300 MiB declared against a 200 MiB limit is refused. The wording names free space
    // when the limit is below kMaxUpdateSize, and the package cap otherwise.
    const qint64 limit = updateSizeLimit(m_freeSpace(m_root));
    if (unpackedSize > quint64(limit))
        return fail(QStringLiteral("refused %1: it unpacks to %2 MiB, more than the %3 MiB %4")
                        .arg(packagePath)
                        .arg(unpackedSize / kBytesPerMiB)
                        .arg(limit / kBytesPerMiB)
                        .arg(limit < kMaxUpdateSize ? QStringLiteral("free for the installation")
                                                    : QStringLiteral("a package may hold")));
    return true;
}

bool PackageInstaller::checkDestination(const Entry &entry, const QString &packagePath)
{
    // Every folder on the way that exists, and a folder entry's own place: a
    // link among them would take the entry wherever it points.
    const QStringList parts = entry.relativePath.split(QLatin1Char('/'));
    // Example "a/b/c": checks root+"a", root+"a/b", root+"a/b/c". A link at "a" or "a/b" is
    // refused; a link at "c" is refused only for a folder entry, since a file's rename replaces
    // the link itself. The walk stops at the first part that is missing, since nothing below it
    // can exist.
    QString path = m_root;
    for (int i = 0; i < parts.size(); ++i) {
        path += parts.at(i);
        const QFileInfo info(path);
        if (info.isSymLink() && (i + 1 < parts.size() || entry.isDir))
            return fail(QStringLiteral("refused %1: \"%2\" would pass through the symbolic link %3")
                            .arg(packagePath, entry.relativePath, path));
        if (!info.exists())
            break;
        path += QLatin1Char('/');
    }
    return true;
}

bool PackageInstaller::stage(QIODevice *package, const QString &packagePath, int stagingFd)
{
    // new/ is made up front, even for a package that holds only folders.
    if (!FolderOps::makeFolders(stagingFd, QLatin1String(kNewFolder)))
        return fail(QStringLiteral("cannot unpack: %1").arg(SafeFile::errorText(errno)));
    int index = 0;
    QByteArray block(int(kCopyBlockBytes), Qt::Uninitialized);
    const bool staged = forEachEntry(package, packagePath, [&](QuaZip &zip, const QuaZipFileInfo64 &, const QString &) {
        // index pairs this second walk with m_entries. More entries, or fewer (checked after the
        // walk), mean the copy changed between walks, and the install is refused.
        if (index >= m_entries.size())
            return fail(QStringLiteral("the package %1 changed while unpacking").arg(packagePath));
        const Entry &entry = m_entries.at(index++);
        const QString name = QLatin1String(kNewFolder) + entry.relativePath;
        // A folder entry makes its own folder, and a file makes its parent: "new/a/b.txt" needs
        // "new/a".
        const QString folder = entry.isDir ? name : QFileInfo(name).path();
        if (!FolderOps::makeFolders(stagingFd, folder))
            return fail(QStringLiteral("cannot unpack the folder %1: %2")
                            .arg(QFileInfo(entry.relativePath + QLatin1Char('/')).path(), SafeFile::errorText(errno)));
        if (entry.isDir)
            return true;

        const QString damaged = QStringLiteral("cannot unpack %1: the entry is damaged or cannot be written");
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return fail(damaged.arg(entry.relativePath));
        QString why;
        // O_EXCL refuses a second file at the same staged path. An entry that carries a mode
        // starts private at 0600 and gets its own mode only after its content is written and
        // checked.
        const Descriptor out(SafeFile::open(stagingFd, name, O_WRONLY | O_CREAT | O_EXCL,
                                            entry.permissions ? kPrivateFileMode : kNewFileMode, &why));
        if (out.fd() < 0)
            return fail(QStringLiteral("cannot unpack %1: %2").arg(entry.relativePath, why));
        for (;;) {
            const qint64 got = in.read(block.data(), block.size());
            if (got < 0)
                return fail(damaged.arg(entry.relativePath));
            if (got == 0)
                break;
            if (!FolderOps::writeAll(out.fd(), block.constData(), got))
                return fail(QStringLiteral("cannot unpack %1: %2").arg(entry.relativePath, SafeFile::errorText(errno)));
        }
        // The CRC is checked once the entry has been read to its end.
        in.close();
        // After close, the ZIP error reflects the CRC and size check of the whole entry.
        if (in.getZipError() != UNZ_OK)
            return fail(damaged.arg(entry.relativePath));
        // fchmod applies exactly the entry's bits, with no umask.
        if (entry.permissions && ::fchmod(out.fd(), modeOf(entry.permissions)) != 0)
            return fail(QStringLiteral("cannot set the permissions of %1").arg(entry.relativePath));
        return true;
    });
    // Checked only after a walk that succeeded; a walk that failed has already set m_error.
    if (staged && index != m_entries.size())
        return fail(QStringLiteral("the package %1 changed while unpacking").arg(packagePath));
    return staged;
}

bool PackageInstaller::prepare(int stagingFd, InstallJournal *journal)
{
    // The folders the package needs, parents first; a folder entry brings
    // its mode along.
    QStringList folders;
    QHash<QString, int> folderModes;
    // Example: "a/b" adds "a" and then "a/b", each with mode -1 and each only once, so folders
    // stays parents first and holds no duplicates.
    const auto needFolder = [&](const QString &path) {
        const QStringList steps = path.split(QLatin1Char('/'));
        QString done;
        for (const QString &step : steps) {
            done += (done.isEmpty() ? QString() : QStringLiteral("/")) + step;
            if (!folderModes.contains(done)) {
                folders << done;
                folderModes.insert(done, -1);
            }
        }
    };
    for (const Entry &entry : qAsConst(m_entries)) {
        if (entry.isDir) {
            needFolder(entry.relativePath);
            // A folder entry's mode replaces the -1 of its path, whether an earlier file or this
            // entry added it; its place in folders stays where it was first seen.
            if (entry.permissions)
                folderModes.insert(entry.relativePath, int(modeOf(entry.permissions)));
        } else if (entry.relativePath.contains(QLatin1Char('/'))) {
            // A file at the top level needs no folder.
            needFolder(QFileInfo(entry.relativePath).path());
        }
    }

    // Everything that can be checked is checked before the journal is
    // written, and the journal before the first change.
    for (const QString &folder : qAsConst(folders)) {
        struct stat status {};
        const QString path = m_root + folder;
        // lstat does not follow a link, so a link to a folder is not S_ISDIR and is refused as
        // something else.
        if (::lstat(native(path).constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return fail(QStringLiteral("cannot create the folder %1: something else stands there").arg(path));
        } else if (errno == ENOENT) {
            // Only folders that do not exist yet enter the journal, so a rollback removes only
            // folders this install made.
            journal->folders.append({folder, folderModes.value(folder)});
        } else {
            return fail(QStringLiteral("cannot examine %1: %2").arg(path, SafeFile::errorText(errno)));
        }
    }
    for (const Entry &entry : qAsConst(m_entries)) {
        if (entry.isDir)
            continue;
        const QString path = m_root + entry.relativePath;
        // A file starts as added and becomes kept only once the old file is secured in old/.
        InstallJournal::File file{entry.relativePath, false, entry.size, entry.crc};
        struct stat status {};
        // A missing file is added; a folder there is refused; anything else (a regular file, a
        // link or a special file) is kept.
        if (::lstat(native(path).constData(), &status) != 0) {
            if (errno != ENOENT)
                return fail(QStringLiteral("cannot examine %1: %2").arg(path, SafeFile::errorText(errno)));
        } else if (S_ISDIR(status.st_mode)) {
            return fail(QStringLiteral("a folder stands where the file %1 goes").arg(path));
        } else {
            // The old file stays reachable from the staging folder until the
            // install is complete: a hard link costs nothing; a file system
            // without them gets a copy.
            const QString kept = QLatin1String(kOldFolder) + entry.relativePath;
            // A failed hard link falls back to a copy only for a regular file; anything else that
            // cannot be linked fails the install before any change.
            if (!FolderOps::makeFolders(stagingFd, QFileInfo(kept).path())
                || (::linkat(AT_FDCWD, native(path).constData(), stagingFd, native(kept).constData(), 0) != 0
                    && !(S_ISREG(status.st_mode) && FolderOps::copyFile(path, stagingFd, kept))))
                return fail(QStringLiteral("cannot keep %1 for a rollback: %2").arg(path, SafeFile::errorText(errno)));
            file.kept = true;
            // An entry without a mode takes the replaced regular file's mode bits, special bits
            // included (masked with 07777): an old 0755 file makes the staged file 0755.
            if (!entry.permissions && S_ISREG(status.st_mode)
                && ::fchmodat(stagingFd, native(QLatin1String(kNewFolder) + entry.relativePath).constData(),
                              status.st_mode & 07777, 0)
                       != 0)
                return fail(QStringLiteral("cannot set the permissions of %1").arg(entry.relativePath));
        }
        // Files are journaled in archive order, the order moveIntoPlace moves them and the reverse
        // of the order rollBack undoes them.
        journal->files.append(file);
    }
    // The staged files and the kept ones are durable before the journal
    // says that the installation may change.
    if (!FolderOps::syncFileSystem(stagingFd))
        return fail(QStringLiteral("cannot sync the staging folder: %1").arg(SafeFile::errorText(errno)));
    return true;
}

// Always returns false, so callers can write return fail(...); the latest reason replaces any
// earlier one.
bool PackageInstaller::fail(const QString &reason)
{
    m_error = reason;
    return false;
}
