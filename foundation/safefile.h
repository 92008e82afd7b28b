#pragma once

#include <QString>

#include <sys/types.h>

// Opening files in folders that must not lead elsewhere (temp/ and the
// updater's staging folders): the name's last step is never followed where it
// is a symbolic link, opening never blocks (a FIFO would hold the opener until
// someone writes to it), and only a regular file is accepted.
namespace SafeFile {

// Opens name, relative to the folder dirFd (AT_FDCWD for the working folder,
// or an absolute name), with flags (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT,
// O_CREAT | O_EXCL and the like) and, for a file it creates, mode. Adds
// O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC, checks with fstat() that what opened
// is a regular file and returns the descriptor in blocking mode. Returns -1,
// with a reason in *why (when why is given), for a link, anything that is not
// a regular file, or a system error.
int open(int dirFd, const QString &name, int flags, mode_t mode = 0600, QString *why = nullptr);

// The system's text for an errno value.
QString errorText(int code);

} // namespace SafeFile
