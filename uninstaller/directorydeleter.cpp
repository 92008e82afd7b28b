#include "directorydeleter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

const QLatin1String kFileLine(DirectoryDeleter::kFileLine);
const QLatin1String kPathLine("del path");

// QFileInfo::isSymLink() also answers true for Windows shortcut files.
bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

void addOwnerWrite(const QString &path, QFileDevice::Permissions permissions)
{
    if (!(permissions & QFileDevice::WriteOwner))
        QFile::setPermissions(path, permissions | QFileDevice::WriteOwner);
}

} // namespace

DirectoryDeleter::DirectoryDeleter(LogLine log)
    : m_log(std::move(log))
{
}

void DirectoryDeleter::deleteDirectory(const QString &path) const
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists() && !isLink(info))
        return;
    if (!info.isDir() || isLink(info)) {
        QFile::remove(path);
        return;
    }

    const QString folder = QDir(path).absolutePath();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString entryPath = entry.absoluteFilePath();
        if (entry.isDir() && !isLink(entry)) {
            deleteDirectory(entryPath);
            QDir().rmdir(entryPath);
            m_log(kPathLine + entryPath);
        } else {
            m_log(kFileLine + entryPath);
            removeFile(entry, folder);
        }
    }
    QDir().rmdir(folder);
    m_log(kPathLine + folder);
}

void DirectoryDeleter::removeFile(const QFileInfo &entry, const QString &folder)
{
    const QString path = entry.absoluteFilePath();
    if (QFile::remove(path))
        return;
    // Windows refuses to remove a read-only file; Unix refuses to remove any
    // entry of a folder without write permission, whatever the entry's own.
    // Owner write is added to the folder, keeping the other permissions, and
    // on Windows to the file, and the removal tried once more. On Unix a
    // file's permissions are left alone: the file may be a hard link, whose
    // permissions are those of a file outside, and a link's are its
    // target's. The folder is never a link, since links are not entered.
#ifdef Q_OS_WIN
    if (!isLink(entry))
        addOwnerWrite(path, entry.permissions());
#endif
    addOwnerWrite(folder, QFileInfo(folder).permissions());
    QFile::remove(path);
}
