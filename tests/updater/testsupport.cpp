/*
 * Builds files and ZIP packages for the updater's tests, in three ways. Ordinary packages go
 * through the archive library. Entries the library would not write are laid out byte by byte:
 * local headers, then the central directory, then the end record. Large packages compress one
 * zero-filled entry once and copy its raw stream into many entries. Small helpers read, write and
 * damage single files.
 */
#include "testsupport.h"

#include <quacrc32.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace {
// Symlink file type with rwx for everyone; shifted into the high 16 bits of the external
// attributes, where Unix modes are kept.
constexpr quint32 kUnixSymlinkMode = 0120777;
}

bool writePackage(const QString &path, const QVector<PackageEntry> &entries, bool stored)
{
    QuaZip zip(path);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const PackageEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        if (entry.permissions)
            info.setPermissions(entry.permissions);
        if (entry.symlink)
            info.externalAttr = kUnixSymlinkMode << 16;
        QuaZipFile file(&zip);
        // Method 0 stores the data as is, so damageBytes can find it in the archive.
        if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, stored ? 0 : Z_DEFLATED))
            return false;
        // The write is checked before close and the archive error after it, because closing the
        // entry can still fail.
        const bool written = file.write(entry.data) == entry.data.size();
        file.close();
        if (!written || file.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

bool writeRawPackage(const QString &path, const QVector<RawEntry> &entries)
{
    constexpr quint32 kLocalHeader = 0x04034b50;
    constexpr quint32 kCentralHeader = 0x02014b50;
    constexpr quint32 kEnd = 0x06054b50;
    constexpr quint16 kVersion = 20;
    // The high byte 3 marks the entry as made on Unix; the low byte is the version.
    constexpr quint16 kMadeOnUnix = 0x0300 | kVersion;
    constexpr quint32 kRegularFileMode = 0100644;

    QByteArray local;
    QByteArray central;
    QDataStream out(&local, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    QDataStream directory(&central, QIODevice::WriteOnly);
    directory.setByteOrder(QDataStream::LittleEndian);
    for (const RawEntry &entry : entries) {
        // The local header's offset is taken before it is written, for the central directory
        // record.
        const quint32 offset = quint32(local.size());
        const quint32 crc = QuaCrc32().calculate(entry.data);
        const auto common = [&](QDataStream &stream) {
            // These fields are the same in the local and central headers; both sizes are the raw
            // length, because the data is never compressed.
            stream << kVersion << entry.flags << entry.method << quint16(0) << quint16(0x21) // time, date
                   << crc << quint32(entry.data.size()) << quint32(entry.data.size())
                   << quint16(entry.name.size()) << quint16(entry.extra.size());
        };
        out << kLocalHeader;
        common(out);
        out.writeRawData(entry.name.constData(), entry.name.size());
        out.writeRawData(entry.extra.constData(), entry.extra.size());
        out.writeRawData(entry.data.constData(), entry.data.size());

        directory << kCentralHeader << kMadeOnUnix;
        common(directory);
        // Comment length, disk number, internal attributes, then the regular-file mode in the high
        // half of the external attributes, then the local header's offset.
        directory << quint16(0) << quint16(0) << quint16(0) << (kRegularFileMode << 16) << offset;
        directory.writeRawData(entry.name.constData(), entry.name.size());
        directory.writeRawData(entry.extra.constData(), entry.extra.size());
    }
    QByteArray end;
    QDataStream tail(&end, QIODevice::WriteOnly);
    tail.setByteOrder(QDataStream::LittleEndian);
    // The central directory follows all local records, so its offset is local.size(); the entry
    // counts are quint16.
    tail << kEnd << quint16(0) << quint16(0) << quint16(entries.size()) << quint16(entries.size())
         << quint32(central.size()) << quint32(local.size()) << quint16(0);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(local + central + end) == local.size() + central.size() + end.size();
}

QByteArray unicodePathField(const QByteArray &rawName, const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray field;
    QDataStream out(&field, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The data size counts 1 version byte and a 4-byte CRC of the raw name, plus the UTF-8 name;
    // "é" (2 bytes) gives 7.
    out << quint16(0x7075) << quint16(5 + utf8.size()) << quint8(1) << QuaCrc32().calculate(rawName);
    out.writeRawData(utf8.constData(), utf8.size());
    return field;
}

bool writeZeroPackage(const QString &path, int count, qint64 size)
{
    // One entry, written normally, gives the compressed bytes and the CRC.
    const QString single = path + QStringLiteral(".one");
    {
        QuaZip zip(single);
        if (!zip.open(QuaZip::mdCreate))
            return false;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("zero"))))
            return false;
        const QByteArray chunk(1024 * 1024, '\0');
        // Writes in 1 MiB chunks with a shorter last one: 2.5 MiB gives 1, 1 and 0.5. A size of 0
        // writes nothing.
        for (qint64 left = size; left > 0; left -= chunk.size()) {
            if (file.write(chunk.constData(), qMin<qint64>(left, chunk.size())) < 0)
                return false;
        }
        file.close();
        zip.close();
    }
    QByteArray compressed;
    quint32 crc = 0;
    {
        QuaZip zip(single);
        if (!zip.open(QuaZip::mdUnzip) || !zip.goToFirstFile())
            return false;
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        crc = info.crc;
        QuaZipFile file(&zip);
        int method = 0;
        int level = 0;
        // The last argument asks for a raw open, so readAll returns the deflated bytes rather than
        // zeros.
        if (!file.open(QIODevice::ReadOnly, &method, &level, true))
            return false;
        compressed = file.readAll();
    }
    QFile::remove(single);

    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (int i = 0; i < count; ++i) {
        QuaZipNewInfo info(QStringLiteral("big/%1.bin").arg(i));
        info.uncompressedSize = ulong(size);
        QuaZipFile file(&zip);
        // A raw write with the saved CRC and uncompressedSize, so each entry's headers claim the
        // full size without deflating again.
        if (!file.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_DEFAULT_COMPRESSION, true)
            || file.write(compressed) != compressed.size())
            return false;
        file.close();
        if (file.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // The result of mkpath is not checked; if the folder is missing, the open below fails.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool damageBytes(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const int at = bytes.indexOf(data);
    if (at < 0)
        return false;
    // XOR with 0x20 changes one bit, so 'a' (0x61) becomes 'A' (0x41). The length stays the same,
    // so the whole file is written back from offset 0.
    bytes[at] = char(bytes.at(at) ^ 0x20);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

