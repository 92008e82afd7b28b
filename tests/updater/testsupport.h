#pragma once

#include "treesnapshot.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

// Files and packages for the updater's tests.

// rwxr-xr-x, the mode of an installed program.
inline constexpr QFile::Permissions kExecutable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
    | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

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

// Writes a ZIP archive of count entries "big/<n>.bin", each size zero bytes.
// The data is compressed once and copied raw into every entry, so a package
// that unpacks to gigabytes takes a moment and a few megabytes to make.
bool writeZeroPackage(const QString &path, int count, qint64 size);

// Writes data to path, creating the folders on the way.
bool writeFile(const QString &path, const QByteArray &data);

// The content of the file at path; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Flips one byte of the first occurrence of data in the file at path.
bool damageBytes(const QString &path, const QByteArray &data);

