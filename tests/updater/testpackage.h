#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

// One entry of a test update package.
struct PackageEntry
{
    QString name;
    QByteArray data;
    QFile::Permissions permissions = {}; // none: the entry carries no Unix mode
    bool symlink = false;                // data is then the link target
};

// Writes a ZIP archive with the entries in the given order, names as they
// stand (UTF-8). stored: no compression, so that the data can be found and
// damaged in the archive's bytes.
bool writePackage(const QString &path, const QVector<PackageEntry> &entries, bool stored = false);

// Flips one byte of the first occurrence of data in the file at path.
bool damageBytes(const QString &path, const QByteArray &data);

// Every entry below dir, one line each: path, kind, and for files size,
// permissions and content hash. Folders' times are left out, since creating
// and removing a file inside one changes them.
QStringList treeSnapshot(const QString &dir);
