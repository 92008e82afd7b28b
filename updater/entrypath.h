#pragma once

#include <QString>

// Where a package entry named entryName lands below targetDir: the absolute,
// cleaned path (no trailing "/"). Returns a null string when the name is
// unsafe: empty, absolute, starting with a drive letter, containing "\" (a
// Windows separator that would otherwise become part of a file name here) or
// a control character (a line break would split the update record's lines),
// or leading to targetDir itself or outside it once its "." and ".." steps are
// resolved. The comparison is made against targetDir plus "/", so a sibling
// folder whose name merely begins with targetDir's name is outside. A trailing
// "/" (a folder entry) is allowed. targetDir must be absolute.
QString resolveEntryPath(const QString &targetDir, const QString &entryName);
