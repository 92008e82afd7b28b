#pragma once

#include <QString>

// How large an update may be: a downloaded package, and what a package
// unpacks to. One rule for the update dialog and for Update.

// The most an update may take, whatever the free space.
inline constexpr qint64 kMaxUpdateSize = qint64(2) * 1024 * 1024 * 1024;

// The lower of freeBytes and kMaxUpdateSize; kMaxUpdateSize alone when the
// free space is unknown (negative).
qint64 updateSizeLimit(qint64 freeBytes);

// Bytes free for dir on its file system; negative when unknown.
qint64 freeBytesAt(const QString &dir);
