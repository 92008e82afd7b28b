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

// One entry of a ZIP archive as its bytes stand, for names and methods that
// the archive library would not write: the name's bytes, the general purpose
// flags, the compression method, the extra field. The data is stored as it
// is (for a method other than 0 it is no real compressed stream), with its
// CRC-32; the entry is marked as made on Unix.
struct RawEntry
{
    RawEntry() = default;
    RawEntry(const QByteArray &entryName, const QByteArray &entryData, quint16 entryFlags = 0,
             quint16 entryMethod = 0, const QByteArray &entryExtra = QByteArray())
        : name(entryName), data(entryData), flags(entryFlags), method(entryMethod), extra(entryExtra)
    {
    }

    QByteArray name;
    QByteArray data;
    quint16 flags = 0;
    quint16 method = 0;
    QByteArray extra;
};
bool writeRawPackage(const QString &path, const QVector<RawEntry> &entries);

// The extra field record of an Info-ZIP Unicode Path (0x7075) for the name
// whose bytes are rawName.
QByteArray unicodePathField(const QByteArray &rawName, const QString &name);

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

