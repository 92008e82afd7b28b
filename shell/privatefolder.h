#pragma once

#include <QString>

// A folder of the user's own in a place that others share (/tmp): a real
// directory, not a link, owned by the user and open to nobody else (0700).
// What is put in it (the single-instance socket) can then be neither read,
// replaced nor stolen by another user.
namespace PrivateFolder {

// Makes path such a folder, or checks that it is one: a missing folder is
// made with mode 0700; a folder of the user's with a wider mode is narrowed
// to 0700; a link or another file of the user's at path is replaced by the
// folder (a link is never followed). A folder of another user, or anything
// of another user at path, is refused: false, with why in *error.
bool make(const QString &path, QString *error);

} // namespace PrivateFolder
