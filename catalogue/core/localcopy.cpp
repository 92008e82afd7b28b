#include "localcopy.h"

#include "appenvironment.h"
#include "nofollowfile.h"
#include "platform.h"
#include "workspacelayout.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <utility>

namespace {

QString repoPlace(const char *dir, const QString &relative)
{
    return QLatin1String(WorkspaceLayout::kRepoDir) + QLatin1Char('/') + QLatin1String(dir) + QLatin1Char('/')
           + relative + QLatin1String(WorkspaceLayout::kGitSuffix);
}

// QFileInfo::isSymLink() also answers true for Windows shortcut files, which
// are removed as files all the same.
bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

void addOwnerWrite(const QString &path)
{
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    if (!(permissions & QFileDevice::WriteOwner))
        QFile::setPermissions(path, permissions | QFileDevice::WriteOwner);
}

// Windows refuses to remove a read-only file; Unix refuses to remove any
// entry of a folder without write permission, whatever the entry's own mode.
// So a refused removal is tried once more after owner write was added to the
// folder, and on Windows to the entry. A file's mode is never changed on Unix:
// it may be a hard link whose mode is that of a file outside the copy.
template<typename Remove>
void removeRetrying(const QFileInfo &entry, Remove remove)
{
    const QString path = entry.absoluteFilePath();
    if (remove(path))
        return;
#ifdef Q_OS_WIN
    if (!isLink(entry))
        addOwnerWrite(path);
#endif
    const QFileInfo folder(entry.absolutePath());
    if (!isLink(folder))
        addOwnerWrite(folder.absoluteFilePath());
    if (!remove(path))
        qDebug() << "local copy: cannot delete" << path;
}

// Decides, for a folder below the entry removed, that it stays whole. Given
// the folder's path relative to the workspace root ("/"-separated).
using KeepFolder = std::function<bool(const QString &relative)>;

// With keep, a folder below entry that keep names stays whole, and so do the
// folders on the way to it.
void removeEntry(const QFileInfo &entry, const KeepFolder &keep = {}, const QString &relative = QString())
{
    if (isLink(entry) || entry.isFile()) {
        removeRetrying(entry, [](const QString &path) { return QFile::remove(path); });
        return;
    }
    if (!entry.isDir())
        return;
    constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QDir folder(entry.absoluteFilePath());
    for (const QFileInfo &inner : folder.entryInfoList(kEverything)) {
        const QString innerRelative = keep ? relative + QLatin1Char('/') + inner.fileName() : QString();
        if (keep && inner.isDir() && !isLink(inner) && keep(innerRelative))
            continue;
        removeEntry(inner, keep, innerRelative);
    }
    if (keep && !folder.isEmpty(kEverything))
        return; // holds a kept folder
    removeRetrying(entry, [](const QString &path) { return QDir().rmdir(path); });
}

// A path with links resolved as far as it exists.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

LocalCopy::LocalCopy(QString root, QString path, QString name)
    : m_root(Platform::withTrailingSlash(root))
    , m_installation(g_appDirPath.isEmpty() ? Platform::executableDirPath() : g_appDirPath)
    , m_path(std::move(path))
    , m_name(std::move(name))
{
}

QString LocalCopy::objectStore() const
{
    return m_root + repoPlace(WorkspaceLayout::kObjectsDir, m_name);
}

QString LocalCopy::metadata() const
{
    return m_root + repoPlace(WorkspaceLayout::kProjectsDir, m_path);
}

QString LocalCopy::checkout() const
{
    return m_root + m_path;
}

bool LocalCopy::isPlainRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
        || QDir::isAbsolutePath(path))
        return false;
    // "C:x" is relative to the current folder of drive C on Windows.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return false;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = path.split(separators);
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool LocalCopy::isContained(const QString &relative) const
{
    const QString root = QFileInfo(m_root).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // Walked by the separators of this platform: on Linux a backslash is part
    // of a name (and already refused around "." and "..").
    QString place = m_root;
    const QStringList parts = QDir::fromNativeSeparators(relative).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        place += part;
        const QFileInfo info(place);
        if (isLink(info)) {
            qDebug() << "local copy: refused, a link on the way:" << place;
            return false;
        }
        if (!info.exists())
            break;
        place += QLatin1Char('/');
    }
    // Without the links the parent cannot leave the root; this holds however
    // the file system resolves names (case folding, Windows short names).
    const QString parent = QFileInfo(QFileInfo(m_root + relative).absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return true; // nothing there to open or delete
    if (!Platform::isAtOrInside(parent, root)) {
        qDebug() << "local copy: refused, outside the workspace:" << parent;
        return false;
    }
    return true;
}

bool LocalCopy::reachesInstallation(const QString &relative) const
{
    // Called after isContained: no link below the root, so the place is the
    // resolved root joined with the relative path.
    const QString place = QDir::cleanPath(resolvedPath(m_root) + QLatin1Char('/') + QDir::fromNativeSeparators(relative));
    const QString installation = resolvedPath(m_installation);
    if (!Platform::pathsOverlap(place, installation))
        return false;
    qDebug() << "local copy: refused, the installation is in the way:" << place;
    return true;
}

bool LocalCopy::isSafe() const
{
    const QString objectStore = repoPlace(WorkspaceLayout::kObjectsDir, m_name);
    const QString metadata = repoPlace(WorkspaceLayout::kProjectsDir, m_path);
    return isPlainRelativePath(m_path) && isPlainRelativePath(m_name) && isContained(objectStore)
           && isContained(metadata) && isContained(m_path) && !reachesInstallation(objectStore)
           && !reachesInstallation(metadata) && !reachesInstallation(m_path);
}

bool LocalCopy::clear() const
{
    if (!isSafe())
        return false;
    removePath(objectStore());
    removePath(metadata());
    // Projects nest (a layer checked out inside another): their checkouts
    // are not this copy. Anything else in it goes, a repository of the
    // user's and a submodule (whose git lay in the metadata just removed)
    // too: left there, they would be in the way of the next download.
    const QFileInfo checkoutInfo(checkout());
    if (checkoutInfo.exists() || isLink(checkoutInfo)) {
        removeEntry(checkoutInfo, [this](const QString &relative) { return isNestedCheckout(relative); },
                    QDir::fromNativeSeparators(m_path));
    }
    return true;
}

bool LocalCopy::isNestedCheckout(const QString &relative) const
{
    // The repository tool's own record of a checkout: the project's git
    // directory at the place the path names, and the checkout's .git file
    // (never a link) leading there. A submodule's .git leads into its outer
    // project's git directory, and a repository of the user's has a folder.
    const QFileInfo gitDir(m_root + repoPlace(WorkspaceLayout::kProjectsDir, relative));
    if (!gitDir.isDir() || isLink(gitDir))
        return false;
    const QByteArray expected = WorkspaceLayout::checkoutGitFile(relative);
    QByteArray content;
    return NoFollowFile::readRegular(m_root + relative + QLatin1Char('/') + QLatin1String(WorkspaceLayout::kGitDirName),
                                     expected.size(), &content)
               == NoFollowFile::Read::Ok
           && content == expected;
}

QString LocalCopy::checkoutFolder() const
{
    if (!isPlainRelativePath(m_path) || !isContained(m_path) || !QFileInfo(checkout()).isDir())
        return QString();
    return checkout();
}

bool LocalCopy::removePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() && !isLink(info))
        return false;
    removeEntry(info);
    return true;
}
