#include "gitdirfiles.h"

#include "fileops.h"
#include "gitconfigfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace GitDirFiles {

namespace {

constexpr char kSymbolicPrefix[] = "ref: ";
constexpr char kBranchPrefix[] = "refs/heads/";
constexpr char kPackedRefs[] = "packed-refs";
// A HEAD or a loose ref is one line; packed-refs of real repositories stay
// far below this.
constexpr qint64 kMaxRefFileSize = 4096;
constexpr qint64 kMaxPackedRefsSize = 64 * 1024 * 1024;
constexpr char kInitialHead[] = "ref: refs/heads/master\n";
// git's defaults for gc.auto and gc.autoPackLimit; loose objects are
// estimated from one of the 256 folders, as git does.
constexpr int kAutoLooseObjects = 6700;
constexpr int kAutoLooseInSample = (kAutoLooseObjects + 255) / 256;
constexpr int kAutoPackLimit = 50;

ushort codeOf(char c)
{
    return uchar(c);
}

ushort codeOf(QChar c)
{
    return c.unicode();
}

// Lowercase hexadecimal digits only (none at all included).
template <typename Text>
bool isLowerHex(const Text &value)
{
    return std::all_of(value.cbegin(), value.cend(), [](auto c) {
        const ushort u = codeOf(c);
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f');
    });
}

template <typename Text>
bool isFullObjectId(const Text &value)
{
    return (value.size() == 40 || value.size() == 64) && isLowerHex(value);
}

// The whole file, or a null array when it is no regular file, cannot be read
// or is larger than maxSize.
QByteArray readSmallFile(const QString &path, qint64 maxSize)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() > maxSize)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray content = file.read(maxSize + 1);
    return content.size() > maxSize ? QByteArray() : content;
}

bool writeNewFile(const QString &path, const QByteArray &content, QString *error)
{
    if (QFileInfo::exists(path))
        return true;
    return FileOps::writeNewFile(path, content, error);
}

// What `git init` writes about the file system the repository lives on: it
// flips the owner's execute bit of the new config and looks whether the flip
// shows, and it looks for the config under another case.
QByteArray probedCoreSettings(const QString &configPath)
{
    QByteArray settings;
    QFile config(configPath);
    const QFileDevice::Permissions before = config.permissions();
    // A file that is executable from the start proves nothing.
    const bool fileMode = !(before & QFileDevice::ExeOwner)
                       && config.setPermissions(before | QFileDevice::ExeOwner)
                       && (QFileInfo(configPath).permissions() & QFileDevice::ExeOwner);
    config.setPermissions(before);
    settings += QByteArray("\tfilemode = ") + (fileMode ? "true" : "false") + '\n';
    if (QFileInfo::exists(QFileInfo(configPath).path() + QStringLiteral("/CoNfIg")))
        settings += "\tignorecase = true\n";
    return settings;
}

// Writes config with the core section (bare as given, file system probed)
// and then extra.
bool writeConfig(const QString &dir, bool bare, const QByteArray &extra, QString *error)
{
    const QString path = dir + QStringLiteral("/config");
    if (QFileInfo::exists(path))
        return true;
    // The probe needs the file itself: it is made first and filled after.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray content = GitConfigFile::sectionHeader(QStringLiteral("core")) + '\n'
                             + "\trepositoryformatversion = 0\n" + probedCoreSettings(path)
                             + "\tbare = " + (bare ? "true" : "false") + '\n' + extra;
    if (file.write(content) == content.size() && file.flush())
        return true;
    *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    file.remove();
    return false;
}

bool makeDirectories(const QString &dir, std::initializer_list<const char *> relative, QString *error)
{
    for (const char *sub : relative) {
        if (!FileOps::makePath(dir + QLatin1Char('/') + QLatin1String(sub), error))
            return false;
    }
    return true;
}

} // namespace

bool isObjectId(QStringView value)
{
    return isFullObjectId(value);
}

bool isObjectId(const QByteArray &value)
{
    return isFullObjectId(value);
}

QString headBranch(const QString &gitDir)
{
    const QByteArray head = readSmallFile(gitDir + QStringLiteral("/HEAD"), kMaxRefFileSize).trimmed();
    const QByteArray prefix = QByteArray(kSymbolicPrefix) + kBranchPrefix;
    if (!head.startsWith(prefix) || head.size() == prefix.size() || head.contains('\n'))
        return QString();
    return QString::fromUtf8(head.mid(prefix.size()));
}

QString refValue(const QString &gitDir, const QString &refName)
{
    const QString loosePath = gitDir + QLatin1Char('/') + refName;
    if (QFileInfo::exists(loosePath)) {
        // A loose ref overrides the packed one, whatever it holds.
        const QByteArray loose = readSmallFile(loosePath, kMaxRefFileSize).trimmed();
        return isObjectId(loose) ? QString::fromLatin1(loose) : QString();
    }
    const QByteArray packed = readSmallFile(gitDir + QLatin1Char('/') + QLatin1String(kPackedRefs), kMaxPackedRefsSize);
    const QByteArray wanted = ' ' + refName.toUtf8();
    for (int start = 0; start < packed.size();) {
        int end = packed.indexOf('\n', start);
        if (end < 0)
            end = packed.size();
        // "<id> <name>"; "#" starts the header, "^" a peeled id.
        const QByteArray line = packed.mid(start, end - start);
        const int space = line.indexOf(' ');
        if (space > 0 && line.mid(space) == wanted && isObjectId(line.left(space)))
            return QString::fromLatin1(line.left(space));
        start = end + 1;
    }
    return QString();
}

bool maintenanceMayBeDue(const QString &gitDir)
{
    // Names looked at directly: a pattern would be compiled at every fetch
    // for a handful of entries.
    const QString objects = gitDir + QStringLiteral("/objects/");
    constexpr int kLooseNameSize = 38; // an object id less the folder's two digits
    int loose = 0;
    for (QDirIterator it(objects + QStringLiteral("17"), QDir::Files); it.hasNext();) {
        it.next();
        const QString name = it.fileName();
        if (name.size() == kLooseNameSize && isLowerHex(name) && ++loose > kAutoLooseInSample)
            return true;
    }
    const QString packSuffix = QStringLiteral(".pack");
    int packs = 0;
    for (QDirIterator it(objects + QStringLiteral("pack"), QDir::Files); it.hasNext();) {
        const QString pack = it.next();
        if (pack.endsWith(packSuffix, Qt::CaseInsensitive) // as a name filter matches
            && !QFileInfo::exists(pack.left(pack.size() - 4) + QStringLiteral("keep")) && ++packs > kAutoPackLimit)
            return true;
    }
    return false;
}

bool isComplete(const QString &dir)
{
    // What the writers below make last is the configuration; a file cut
    // short is seen by its core section lacking "bare", written at its end.
    GitConfigFile config;
    const QFileInfo objects(dir + QStringLiteral("/objects"));
    const QByteArray head = readSmallFile(dir + QStringLiteral("/HEAD"), kMaxRefFileSize).trimmed();
    return (head.startsWith(QByteArray(kSymbolicPrefix) + "refs/") || isObjectId(head)) && QFileInfo(dir + QStringLiteral("/refs")).isDir()
        && (objects.isDir() || objects.isSymLink()) && config.load(dir + QStringLiteral("/config"))
        && !config.value(QStringLiteral("core.bare")).isEmpty();
}

bool createBareRepository(const QString &dir, QString *error)
{
    return makeDirectories(dir, {"objects/info", "objects/pack", "refs/heads", "refs/tags"}, error)
        && writeNewFile(dir + QStringLiteral("/HEAD"), kInitialHead, error)
        && writeConfig(dir, true, QByteArray(), error);
}

bool createLinkedGitDir(const QString &gitDir, const QString &objectsTarget, const QString &remote,
                        const QString &url, QString *error)
{
    const QByteArray remoteSection = GitConfigFile::sectionHeader(QStringLiteral("remote"), remote) + '\n'
                                   + "\turl = " + GitConfigFile::quotedValue(url) + '\n' + "\tfetch = "
                                   + GitConfigFile::quotedValue(QStringLiteral("+refs/heads/*:refs/remotes/%1/*")
                                                                    .arg(remote))
                                   + '\n';
    if (QFileInfo::exists(gitDir)) {
        *error = FileOps::systemError(gitDir, EEXIST);
        return false;
    }
    return makeDirectories(gitDir, {"refs/heads", "refs/tags"}, error)
        && FileOps::makeLink(objectsTarget, gitDir + QStringLiteral("/objects"), error)
        && writeNewFile(gitDir + QStringLiteral("/HEAD"), kInitialHead, error)
        && writeConfig(gitDir, false, remoteSection, error);
}

} // namespace GitDirFiles
