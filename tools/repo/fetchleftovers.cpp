#include "fetchleftovers.h"

#include "processtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace FetchLeftovers {

namespace {

constexpr char kPackDir[] = "/objects/pack";
// git's names for the files of a pack and its index while they are written.
const char *const kTemporaryPatterns[] = {"tmp_pack_*", "tmp_idx_*"};
constexpr char kKeepPattern[] = "*.keep";
// What `git fetch --keep` writes into the .keep of the pack it receives:
// "fetch-pack PID on HOST".
constexpr char kFetchKeepFirstWord[] = "fetch-pack";
constexpr char kFetchKeepThirdWord[] = "on";
constexpr qint64 kMaxKeepSize = 4096;

QStringList temporaryPatterns()
{
    QStringList patterns;
    for (const char *pattern : kTemporaryPatterns)
        patterns << QLatin1String(pattern);
    return patterns;
}

QString hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}

// A .keep a fetch on this machine wrote for its pack, and that fetch has
// ended.
bool isLeftoverKeep(const QString &path, const QString &host)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> words = file.read(kMaxKeepSize).trimmed().split(' ');
    bool ok = false;
    const int pid = words.size() == 4 ? words.at(1).toInt(&ok) : 0;
    if (!ok || pid <= 0 || words.at(0) != kFetchKeepFirstWord || words.at(2) != kFetchKeepThirdWord)
        return false;
    // Whether a fetch of another machine (a workspace on a shared disk) still
    // runs is not known here; one that runs here but is not the tool's (git
    // by hand in a checkout) keeps its pack until it has updated its refs.
    return !host.isEmpty() && QString::fromUtf8(words.at(3)) == host && ProcessTable::hasEnded(pid_t(pid));
}

} // namespace

void remove(const QString &gitDir)
{
    QDir pack(gitDir + QLatin1String(kPackDir));
    if (!pack.exists())
        return;
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString &name : pack.entryList(temporaryPatterns(), files))
        pack.remove(name);
    const QString host = hostName();
    for (const QString &name : pack.entryList({QLatin1String(kKeepPattern)}, files)) {
        if (isLeftoverKeep(pack.filePath(name), host))
            pack.remove(name);
    }
}

qint64 largest(const QString &gitDir)
{
    qint64 size = 0;
    const QDir pack(gitDir + QLatin1String(kPackDir));
    for (const QFileInfo &file : pack.entryInfoList(temporaryPatterns(), QDir::Files | QDir::Hidden | QDir::System))
        size = std::max(size, file.size());
    return size;
}

} // namespace FetchLeftovers
