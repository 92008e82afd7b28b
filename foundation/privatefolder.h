#pragma once

#include <QString>

// A folder of the installation that only its user may reach: temp/, which
// holds the update package, the updater's staging folders and update.log.
// The one rule for it, applied by the main program at start, by the update
// dialog and by Update.
//
// The constructor makes the folder when it is missing (mode 0700, whatever
// the umask; the folder that holds it must exist) and checks what stands at
// the path without following a link. A folder of the user's own (owned by
// the user the process runs as, its effective user) is made 0700, whatever
// its mode was: an installation of an earlier version made it with the umask
// (0775 under umask 002). Once nobody else can reach into it, every entry in
// it that is not the user's own is removed (links and folders are never
// followed; a folder is emptied first): others may have put things there
// while it was open to them.
//
// Refused, and left as it is: a link, anything that is not a folder, a folder
// of another user, a folder that stays open after it was made 0700 (a file
// system without Linux permissions, such as exFAT or FAT, whose modes are
// fixed), and a folder holding an entry of another user that cannot be
// removed. refusal() says which, so that the program can tell the user what
// can be done; errorString() says why in English, for the logs.
//
// Once accepted, the folder stays open (descriptor(), close-on-exec) until
// the object is destroyed: work inside it through the descriptor (openat and
// its kin) reaches this folder even if its name is taken over later.
class PrivateFolder
{
public:
    enum class Refusal {
        None,
        Unavailable,       // cannot be made, opened or examined (errorCode() says why)
        NotAFolder,        // a file or something else that is no folder stands at the path
        Link,              // a symbolic link stands at the path
        OtherOwner,        // a folder of another user
        CannotKeepPrivate, // its mode cannot be made 0700: a file system without Linux permissions
        ForeignEntries,    // holds an entry of another user that cannot be removed
        OpenToOthers,      // in a shared place only: the user's folder, writable by others
    };

    explicit PrivateFolder(const QString &path);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    // For a folder of the user's in a place that other users share (/tmp):
    // a link or file of the user's own at path (never followed) is removed
    // first and the folder made in its place. A folder of the user's that
    // others may only read or enter is made 0700; one that others may write
    // to is refused (OpenToOthers), as is anything of another user's at path.
    // False, with why in *error, when refused.
    static bool makeInSharedPlace(const QString &path, QString *error);

    bool isValid() const { return m_fd >= 0; }
    // The open folder; -1 when it was refused.
    int descriptor() const { return m_fd; }
    QString path() const { return m_path; }
    // Why the folder was refused; empty when it was accepted.
    QString errorString() const { return m_error; }
    Refusal refusal() const { return m_refusal; }
    // The system's error number behind an Unavailable refusal; 0 otherwise.
    int errorCode() const { return m_errorCode; }

    // Folders inside are emptied to this depth at most; a deeper one is
    // left, and refuses the folder as ForeignEntries.
    static constexpr int kMaxRemovalDepth = 64;

private:
    enum class Place { Installation, Shared };
    PrivateFolder(const QString &path, Place place);
    void check(Place place);
    void refuse(Refusal refusal, const QString &why, int code = 0);

    QString m_path;
    int m_fd = -1;
    QString m_error;
    Refusal m_refusal = Refusal::None;
    int m_errorCode = 0;
};
