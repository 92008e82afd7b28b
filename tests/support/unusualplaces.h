#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Places where an installation cannot be kept to its user, for the tests of
// what the program says there.

// A folder of another user's that this one cannot write (the folder above
// the home, or the root), for an installation of another user; empty when
// there is none (as root, every folder can be written).
inline QString foreignFolder()
{
    for (const QString &candidate : {QDir::homePath() + QStringLiteral("/.."), QStringLiteral("/")}) {
        const QString path = QDir::cleanPath(candidate);
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid != ::geteuid()
            && ::access(QFile::encodeName(path).constData(), W_OK) != 0
            && !QFileInfo::exists(path + QStringLiteral("/temp")))
            return path;
    }
    return QString();
}

// Why an exFAT file system (whose modes are fixed) cannot be mounted here
// in a mount namespace of the test's own: only root mounts, and the tools
// come from exfatprogs, exfat-fuse and util-linux. Empty when it can.
inline QString exfatUnavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("only root can mount a file system; the run as root covers it");
    for (const char *tool : {"unshare", "losetup", "mkfs.exfat", "mount.exfat-fuse"}) {
        const QString name = QLatin1String(tool);
        if (QStandardPaths::findExecutable(name).isEmpty()
            && QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty())
            return QStringLiteral("%1 is not installed (exfatprogs, exfat-fuse)").arg(name);
    }
    return QString();
}

// An empty exFAT file system of 8 MiB in the file image. False, with why.
inline bool makeExfatImage(const QString &image, QString *why)
{
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024)) {
        *why = QStringLiteral("cannot make %1: %2").arg(image, file.errorString());
        return false;
    }
    file.close();
    QProcess mkfs;
    mkfs.setProcessChannelMode(QProcess::MergedChannels);
    mkfs.start(QStringLiteral("mkfs.exfat"), {image});
    if (!mkfs.waitForFinished(-1) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0) {
        *why = QStringLiteral("mkfs.exfat failed: ") + QString::fromLocal8Bit(mkfs.readAll());
        return false;
    }
    return true;
}
