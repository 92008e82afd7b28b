#pragma once

#include <QString>

// A folder of the installation that only its user may reach: temp/, which
// holds the update package, the updater's staging folders and update.log.
// The one rule for it, applied by the main program at start and by Update.
//
// The constructor makes the folder when it is missing (mode 0700, whatever
// the umask; the folder that holds it must exist) and checks what stands at
// the path without following a link: a folder owned by the user the process
// runs as (its effective user), which neither its group nor others may write
// to. A folder of the user's own that others may read or enter is made
// private (0700). Anything else is refused: errorString() says why, and the
// folder is left as it is (others may already have put things into a folder
// they could write to).
//
// Once accepted, the folder stays open (descriptor(), close-on-exec) until
// the object is destroyed: work inside it through the descriptor (openat and
// its kin) reaches this folder even if its name is taken over later.
class PrivateFolder
{
public:
    explicit PrivateFolder(const QString &path);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    // For a folder of the user's in a place that other users share (/tmp):
    // a link or file of the user's own at path (never followed) is removed
    // first and the folder made in its place; then as the constructor. False,
    // with why in *error, for anything of another user's at path.
    static bool makeInSharedPlace(const QString &path, QString *error);

    bool isValid() const { return m_fd >= 0; }
    // The open folder; -1 when it was refused.
    int descriptor() const { return m_fd; }
    QString path() const { return m_path; }
    // Why the folder was refused; empty when it was accepted.
    QString errorString() const { return m_error; }

private:
    QString m_path;
    int m_fd = -1;
    QString m_error;
};
