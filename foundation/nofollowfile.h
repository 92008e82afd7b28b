#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// Files in folders where someone else may have planted an entry: the
// installation's temp/ and the manifest checkout, whose content comes from
// outside. The last step of a path is never followed when it is a link, so a
// link planted there (say "update.tmp -> ~/.bashrc") is never written
// through nor read from. Folders above it are taken as they are.
namespace NoFollowFile {

// Removes the entry at path itself (a link, never what it points to). True
// when nothing is left there, also when nothing was.
bool removeEntry(const QString &path);

// Opens file on a new, empty regular file at path, made by this call
// (mode 0600): false when any entry is there already, a dangling link
// included. mode is WriteOnly or ReadWrite.
bool createNew(QFile *file, const QString &path, QIODevice::OpenMode mode);

// removeEntry(path), then createNew(): the file at path is this call's own.
bool replace(QFile *file, const QString &path, QIODevice::OpenMode mode);

// Gives the entry at from the name to, in place of whatever entry to is (a
// link there is replaced, not followed). Never copies.
bool rename(const QString &from, const QString &to);

// True when the entry at path (not followed) is the file that file has open.
bool isSameFile(const QFile &file, const QString &path);

// Writes bytes to a new file at path in place of any entry there: replace(),
// then the bytes, flushed. False (and no file left) when it cannot.
bool writeNew(const QString &path, const QByteArray &bytes);

enum class Read {
    Ok,
    Failed,     // cannot be opened or read; error says why
    Link,       // not followed
    Directory,
    NotRegular, // a device, a pipe, a socket
    TooLarge,   // more than maxBytes
};

// Reads the regular file at path whole, when it holds at most maxBytes.
// Never follows a link at path, never waits on a pipe and never reads a
// device. *bytes is set only on Ok; *error, when given, says why not on Failed.
Read readRegular(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error = nullptr);

} // namespace NoFollowFile
