/*
 * Caps an update's size by free disk space, falling back to kMaxUpdateSize when QStorageInfo
 * cannot tell.
 */
#include "updatesizelimit.h"

#include <QStorageInfo>

qint64 updateSizeLimit(qint64 freeBytes)
{
    return freeBytes >= 0 ? qMin(freeBytes, kMaxUpdateSize) : kMaxUpdateSize;
}

qint64 freeBytesAt(const QString &dir)
{
    const QStorageInfo storage(dir);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}
