#include "testsupport.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFileInfo>

namespace {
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
        if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, stored ? 0 : Z_DEFLATED))
            return false;
        const bool written = file.write(entry.data) == entry.data.size();
        file.close();
        if (!written || file.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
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
    bytes[at] = char(bytes.at(at) ^ 0x20);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

