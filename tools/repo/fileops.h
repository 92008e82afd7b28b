#pragma once

#include <QByteArray>
#include <QString>

// The tool's own writes into the workspace, each reporting why it failed in
// the system's words ("No space left on device"): an error that only says
// "cannot create X" leaves the user guessing whether the disk is full, a
// folder is read-only or something is in the way.
//
// Each returns false on failure and then sets *error to "<path>: <reason>".
namespace FileOps {

// Makes dir and every missing folder above it (as mkdir -p).
bool makePath(const QString &dir, QString *error);
// Writes a new file with content; fails when path exists. A file left
// half-written by the failure is removed again.
bool writeNewFile(const QString &path, const QByteArray &content, QString *error);
// A symbolic link at path pointing at target (as written, not resolved).
bool makeLink(const QString &target, const QString &path, QString *error);
// Renames a file or folder; to must not exist (a folder may be empty).
bool rename(const QString &from, const QString &to, QString *error);
// Removes a file, a link (never its target) or a folder tree; true when
// nothing is left at path.
bool removeEntry(const QString &path);

// "<path>: <the system's reason for errnoValue>".
QString systemError(const QString &path, int errnoValue);

} // namespace FileOps
