#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Whether a snapshot notes modification times. Leave them out where the code
// under test may create and remove files in a folder (which changes the
// folder's time) without that counting as a change.
enum class SnapshotTimes { Without, With };

// Every entry below dir, links not followed, sorted, one line each starting
// with its path: a link with its target, a folder with a trailing "/", a file
// with its size, permissions and content hash, anything else (a FIFO, say)
// marked special; with SnapshotTimes::With every
// line also ends in the entry's modification time. Two equal snapshots mean
// nothing below dir was added, removed, rewritten or re-permissioned.
inline QStringList treeSnapshot(const QString &dir, SnapshotTimes times = SnapshotTimes::Without)
{
    QStringList lines;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString line;
        if (info.isSymLink()) {
            line = path + QStringLiteral(" -> ") + info.symLinkTarget();
        } else if (info.isDir()) {
            line = path + QStringLiteral("/");
        } else if (!info.isFile()) {
            // A FIFO, a socket or a device: never opened (a FIFO would block).
            line = path + QStringLiteral(" (special)");
        } else {
            QFile file(path);
            QByteArray hash;
            if (file.open(QIODevice::ReadOnly))
                hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
            line = QStringLiteral("%1 %2 %3 %4")
                       .arg(path)
                       .arg(info.size())
                       .arg(int(info.permissions()), 0, 16)
                       .arg(QString::fromLatin1(hash));
        }
        if (times == SnapshotTimes::With)
            line += QStringLiteral(" @") + QString::number(info.lastModified().toMSecsSinceEpoch());
        lines << line;
    }
    lines.sort();
    return lines;
}
