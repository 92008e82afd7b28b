#include "packageinstaller.h"

#include "entrypath.h"
#include "installationlayout.h"
#include "platform.h"
#include "updatesizelimit.h"

#include <JlCompress.h>
#include <quazip.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace {

// Name pattern of the staging folder inside the installation's temp folder.
constexpr char kStagingTemplate[] = "update-XXXXXX";
constexpr char kPackageCopyName[] = "package.zip";
constexpr qint64 kCopyBlockBytes = 1024 * 1024;

constexpr quint32 kUnixFileTypeMask = 0170000;
constexpr quint32 kUnixFolderType = 0040000;
constexpr quint32 kDosFolderAttribute = 0x10;

bool isFolderEntry(const QuaZipFileInfo64 &info)
{
    return info.name.endsWith(QLatin1Char('/')) || (info.externalAttr & kDosFolderAttribute)
           || ((info.externalAttr >> 16) & kUnixFileTypeMask) == kUnixFolderType;
}

// The folder entry that names the installation itself, as
// `bsdtar --format zip` writes it first: nothing to create, so it is skipped.
bool isInstallationItself(const QuaZipFileInfo64 &info)
{
    return (info.name == QLatin1String("./") || info.name == QLatin1String(".")) && isFolderEntry(info);
}

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Unlike QFile::rename, replaces an existing file at `to`, in one step.
bool renameReplacing(const QString &from, const QString &to, QString *error)
{
    std::error_code code;
    std::filesystem::rename(nativePath(from), nativePath(to), code);
    if (code && error)
        *error = QStringLiteral("cannot move %1 to %2: %3")
                     .arg(from, to, QString::fromLocal8Bit(code.message().c_str()));
    return !code;
}

bool exists(const QFileInfo &info)
{
    // exists() follows links; a dangling link is still something in the way.
    return info.exists() || info.isSymLink();
}

// mkpath that remembers each folder it made, so that a failed installation
// can take them away again.
bool createFolders(const QString &path, QStringList *created)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (exists(info))
        return false;
    const QString parent = info.path();
    if (parent != path && !createFolders(parent, created))
        return false;
    if (!QDir().mkdir(path))
        return false;
    created->append(path);
    return true;
}

void removeCreatedFolders(const QStringList &created)
{
    for (auto it = created.crbegin(); it != created.crend(); ++it)
        QDir().rmdir(*it);
}

// A folder's owner may always list, change and enter it: a package that
// locked a folder would stop the next update.
constexpr QFile::Permissions kFolderOwner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

constexpr int kBytesPerMiB = 1024 * 1024;

} // namespace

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

QStringList PackageInstaller::install(const QString &packagePath)
{
    m_error.clear();
    m_entries.clear();
    const QString tempDir = m_root + QLatin1String(kTempDirName);
    if (!QDir().mkpath(tempDir)) {
        fail(QStringLiteral("cannot create %1").arg(tempDir));
        return {};
    }
    // Made with mode 0700: nobody else can reach what is inside.
    QTemporaryDir work(tempDir + QLatin1Char('/') + QLatin1String(kStagingTemplate));
    if (!work.isValid()) {
        fail(QStringLiteral("cannot create a staging folder in %1: %2").arg(tempDir, work.errorString()));
        return {};
    }
    QFile package(work.filePath(QLatin1String(kPackageCopyName)));
    if (!copyPackage(packagePath, &package))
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

    const QString stagingRoot = work.path() + QStringLiteral("/new/");
    const QString backupRoot = work.path() + QStringLiteral("/old/");
    if (!stage(&package, packagePath, stagingRoot) || !moveIntoPlace(stagingRoot, backupRoot))
        return {};

    QStringList installed;
    installed.reserve(m_entries.size());
    for (const Entry &entry : qAsConst(m_entries))
        installed << m_root + entry.relativePath + (entry.isDir ? QStringLiteral("/") : QString());
    return installed;
}

bool PackageInstaller::copyPackage(const QString &packagePath, QFile *copy)
{
    QFile source(packagePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open the package %1: %2").arg(packagePath, source.errorString()));
    const qint64 limit = updateSizeLimit(m_freeSpace(m_root));
    if (source.size() > limit)
        return fail(QStringLiteral("refused %1: %2 MiB, more than the %3 MiB an update may take here")
                        .arg(packagePath)
                        .arg(source.size() / kBytesPerMiB)
                        .arg(limit / kBytesPerMiB));
    if (!copy->open(QIODevice::ReadWrite | QIODevice::NewOnly)
        || !copy->setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("cannot create %1: %2").arg(copy->fileName(), copy->errorString()));
    QByteArray block(int(kCopyBlockBytes), Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 read = source.read(block.data(), kCopyBlockBytes);
        if (read < 0)
            return fail(QStringLiteral("cannot read the package %1: %2").arg(packagePath, source.errorString()));
        if (read == 0)
            break;
        copied += read;
        // The file may grow while it is read.
        if (copied > limit)
            return fail(QStringLiteral("refused %1: it grew past the %2 MiB an update may take here")
                            .arg(packagePath)
                            .arg(limit / kBytesPerMiB));
        if (copy->write(block.constData(), read) != read)
            return fail(QStringLiteral("cannot copy the package %1: %2").arg(packagePath, copy->errorString()));
    }
    if (!copy->flush() || !copy->seek(0))
        return fail(QStringLiteral("cannot copy the package %1: %2").arg(packagePath, copy->errorString()));
    return true;
}

bool PackageInstaller::forEachEntry(QIODevice *package, const QString &packagePath, const EntryVisitor &visit)
{
    QuaZip zip(package);
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("cannot open the package %1 (ZIP error %2)")
                        .arg(packagePath).arg(zip.getZipError()));
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(QStringLiteral("cannot read an entry of %1").arg(packagePath));
        if (isInstallationItself(info))
            continue;
        if (!visit(zip, info))
            return false;
    }
    if (zip.getZipError() != UNZ_OK)
        return fail(QStringLiteral("cannot read the package %1 to its end (ZIP error %2)")
                        .arg(packagePath).arg(zip.getZipError()));
    return true;
}

bool PackageInstaller::readEntries(QIODevice *package, const QString &packagePath)
{
    quint64 unpackedSize = 0;
    const bool listed = forEachEntry(package, packagePath, [&](QuaZip &, const QuaZipFileInfo64 &info) {
        const QString resolved = resolveEntryPath(m_root, info.name);
        if (resolved.isNull())
            return fail(QStringLiteral("refused %1: unsafe entry name \"%2\"").arg(packagePath, info.name));
        if (info.isSymbolicLink())
            return fail(QStringLiteral("refused %1: \"%2\" is a symbolic link").arg(packagePath, info.name));
        m_entries.append({resolved.mid(m_root.size()), info.name.endsWith(QLatin1Char('/')),
                          info.getPermissions()});
        // Unpacking stops at the declared size of an entry (more data fails its
        // check), so the declared sizes bound what is written.
        unpackedSize += info.uncompressedSize;
        return checkDestination(m_entries.last(), packagePath);
    });
    if (!listed)
        return false;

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

bool PackageInstaller::stage(QIODevice *package, const QString &packagePath, const QString &stagingRoot)
{
    int index = 0;
    const bool staged = forEachEntry(package, packagePath, [&](QuaZip &zip, const QuaZipFileInfo64 &) {
        if (index >= m_entries.size())
            return fail(QStringLiteral("the package %1 changed while unpacking").arg(packagePath));
        const Entry &entry = m_entries.at(index++);
        const QString target = stagingRoot + entry.relativePath;
        if (entry.isDir)
            return QDir().mkpath(target) || fail(QStringLiteral("cannot unpack the folder %1").arg(entry.relativePath));
        // Also fails on a CRC mismatch, found when the entry has been read to its end.
        if (!JlCompress::extractFile(&zip, QString(), target))
            return fail(QStringLiteral("cannot unpack %1: the entry is damaged or cannot be written")
                            .arg(entry.relativePath));
        if (entry.permissions && !QFile::setPermissions(target, entry.permissions))
            return fail(QStringLiteral("cannot set the permissions of %1").arg(entry.relativePath));
        return true;
    });
    if (staged && index != m_entries.size())
        return fail(QStringLiteral("the package %1 changed while unpacking").arg(packagePath));
    return staged;
}

bool PackageInstaller::moveIntoPlace(const QString &stagingRoot, const QString &backupRoot)
{
    // A path named twice holds the later entry's content, and takes its permissions.
    QStringList files;
    QHash<QString, QFile::Permissions> filePermissions;
    QStringList folders;
    for (const Entry &entry : qAsConst(m_entries)) {
        if (entry.isDir) {
            folders << entry.relativePath;
            continue;
        }
        if (!filePermissions.contains(entry.relativePath))
            files << entry.relativePath;
        filePermissions.insert(entry.relativePath, entry.permissions);
        const int slash = entry.relativePath.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            folders << entry.relativePath.left(slash);
    }

    // Everything that can be checked is checked before the first file is replaced.
    for (const QString &file : qAsConst(files)) {
        const QFileInfo target(m_root + file);
        if (target.isDir() && !target.isSymLink())
            return fail(QStringLiteral("a folder stands where the file %1 goes").arg(target.filePath()));
    }
    QStringList createdFolders;
    for (const QString &folder : qAsConst(folders)) {
        if (!createFolders(m_root + folder, &createdFolders)) {
            removeCreatedFolders(createdFolders);
            return fail(QStringLiteral("cannot create the folder %1").arg(m_root + folder));
        }
    }

    struct Move
    {
        QString staged, target, backup;
        bool replaced = false; // the old file is in the backup
        bool placed = false;   // the new file is at the target
    };
    QVector<Move> moves;
    moves.reserve(files.size());
    QString error;
    for (const QString &file : qAsConst(files)) {
        moves.append({stagingRoot + file, m_root + file, backupRoot + file});
        Move &move = moves.last();
        const QFileInfo old(move.target);
        if (exists(old)) {
            if (!filePermissions.value(file) && !old.isSymLink())
                QFile::setPermissions(move.staged, old.permissions());
            if (!QDir().mkpath(QFileInfo(move.backup).path()))
                error = QStringLiteral("cannot create a backup folder for %1").arg(move.target);
            else if (renameReplacing(move.target, move.backup, &error))
                move.replaced = true;
        }
        if (error.isEmpty() && renameReplacing(move.staged, move.target, &error))
            move.placed = true;
        if (!error.isEmpty())
            break;
    }
    if (error.isEmpty()) {
        const QSet<QString> created(createdFolders.cbegin(), createdFolders.cend());
        for (const Entry &entry : qAsConst(m_entries)) {
            const QString folder = m_root + entry.relativePath;
            if (entry.isDir && entry.permissions && created.contains(folder))
                QFile::setPermissions(folder, entry.permissions | kFolderOwner);
        }
        return true;
    }

    // Put the installation back as it was, newest move first.
    for (auto it = moves.crbegin(); it != moves.crend(); ++it) {
        QString rollbackError;
        if (it->placed && !renameReplacing(it->target, it->staged, &rollbackError))
            qWarning("%s", qUtf8Printable(rollbackError));
        if (it->replaced && !renameReplacing(it->backup, it->target, &rollbackError))
            qWarning("%s", qUtf8Printable(rollbackError));
    }
    removeCreatedFolders(createdFolders);
    return fail(error);
}

bool PackageInstaller::fail(const QString &reason)
{
    m_error = reason;
    return false;
}
