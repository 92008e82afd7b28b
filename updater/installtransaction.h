#pragma once

#include "installationfolder.h"
#include "installjournal.h"

#include <QSet>
#include <QString>

// The part of an install that changes the installation, driven by its
// journal (InstallJournal), so that the same steps finish or roll back an
// install that was cut off. Works in one staging folder, held open by the
// caller as stagingFd, which holds:
//     journal      the journal (written through journal.new, renamed over it)
//     new/<path>   each file as it is to be installed, until it is moved
//     old/<path>   each file it replaces, kept (a hard link, or a copy)
// No name of the installation is ever missing: a file is replaced by renaming
// the new one over it, and put back by renaming the kept one over that.
//
// Everything works on the staging folder through its descriptor, and on the
// installation through its (InstallationFolder): no step below it follows a
// symbolic link. A file or folder whose way passes through one is refused:
// nothing is moved there, put back there or removed there.
class InstallTransaction
{
public:
    // installation: open for as long as the transaction lives.
    InstallTransaction(const InstallationFolder &installation, int stagingFd, const InstallJournal &journal);

    const InstallJournal &journal() const { return m_journal; }

    // Writes the journal with phase, and makes it durable (the file and the
    // staging folder synced) before returning.
    bool writeJournal(InstallJournal::Phase phase);

    // Creates the journal's folders that are missing, renames every file that
    // is still staged into place (in journal order; those already moved are
    // passed over), makes the renames durable, gives the folders it made their
    // modes and marks the journal complete. False at the first failure, with
    // the installation as far as it got (roll back then).
    bool moveIntoPlace();

    // True when the new content of every file is at hand: staged, or already
    // in place, each checked against its size and CRC-32.
    bool canFinish() const;

    // Marks the journal as rolling back, then puts back every kept file that
    // was replaced, removes every added file that is in place (only when it
    // still is the new content), and removes the folders the install made
    // (only when empty). False when a kept file could not be put back (its
    // way passes through a link, say): the staging folder must then stay, it
    // holds the only copy.
    bool rollBack();

    QString errorString() const { return m_error; }

private:
    QString target(const QString &path) const { return m_installation.path(path); }
    bool isStaged(const QString &path) const;
    // Makes the entries of the installation's folders (relative paths)
    // durable; false, with the first reason, when any fails.
    bool syncFolders(const QSet<QString> &folders);
    bool fail(const QString &reason);

    const InstallationFolder &m_installation;
    int m_stagingFd;
    InstallJournal m_journal;
    QString m_error;
};

// Removes the journal of the staging folder stagingFd and makes that
// durable: what is left of the folder is then nothing but a leftover to
// remove, whenever its removal is cut off.
bool removeJournal(int stagingFd);

// Reads the journal in the staging folder stagingFd: false when there is
// none. A journal that exists but cannot be read or parsed is reported in
// *unreadable (the folder must then be left alone).
bool readJournal(int stagingFd, InstallJournal *journal, QString *unreadable);
