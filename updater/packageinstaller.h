#pragma once

#include "installationlayout.h"
#include "installjournal.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class InstallationFolder;
class PrivateFolder;
class QuaZip;
struct QuaZipFileInfo64;

// Installs an update package (a ZIP archive) over an installation directory,
// all or nothing, even when the run is cut off part-way.
//
// All work happens in the installation's temp folder, which must be private
// to the user (PrivateFolder; it is made when missing): one run at a time
// (the folder is locked for the run), each in a staging folder of its own
// ("update-" and six letters or digits, mode 0700) reached only through its
// descriptor, files there opened without following links.
//
// The package is opened once, by name (a regular file, not a link), and
// copied into the staging folder as a file of mode 0600; the copy, kept open,
// is all that is checked and unpacked, so a package replaced or rewritten
// under its name afterwards changes nothing. A package larger than
// updateSizeLimit() of the free space is refused before it is copied. The
// check (see setCheck) runs on the copy before anything else.
//
// Every entry is checked before anything is written. Names are read as their
// maker meant them (see EntryName: UTF-8, or GBK from a Chinese Windows). A
// folder entry "." or "./" (the installation itself, as `bsdtar --format zip`
// writes it first) is skipped. The package is refused whole when an entry
// name cannot be read or is unsafe (see resolveEntryPath), two entries name
// the same file (or a file and a folder the same path), a file entry is
// compressed with a method other than stored and deflated (Deflate64 or LZMA,
// say) or encrypted, an entry is a symbolic link, an entry's destination
// passes through a symbolic link that already exists in the installation
// (or, for a folder entry, is one), or the entries together unpack to more
// than updateSizeLimit() of the free space of the installation's file system
// (at most kMaxUpdateSize).
//
// The entries are unpacked into the staging folder, on the same file system,
// and made durable. Every file the package replaces is kept there (a hard
// link, so nothing is copied), and a journal (InstallJournal) says what is
// about to change before the first change. Then each file is renamed over
// its old one, in archive order: a rename replaces a file without opening it
// (so files of a program that is still running are replaced too), and no
// name of the installation is ever missing. Should a rename fail, the kept
// files are put back and the folders made for the package removed. These
// steps reach the installation through InstallationFolder, so a link put
// there after the check above is never followed either. An install that was
// cut off is finished or rolled back by the next run (recover()), which
// every install also does first.
//
// Unix permission bits of the entries are kept; a file entry without them
// takes over the permissions of the file it replaces. A folder entry's bits
// apply only to a folder the package creates, and its owner always keeps
// read, write and search: an existing folder keeps its own.
class PackageInstaller
{
public:
    // targetDir: the installation directory, absolute.
    explicit PackageInstaller(const QString &targetDir);

    // Bytes free for the installation on its file system; negative when
    // unknown. The file system's own figure unless a test sets another.
    using FreeSpace = std::function<qint64(const QString &dir)>;
    void setFreeSpace(FreeSpace freeSpace);

    // Decides whether the package may be installed, before anything of it is
    // read for installing: gets the private copy, open for reading; false,
    // with *why, refuses it. None set: every package passes.
    using Check = std::function<bool(QIODevice *package, QString *why)>;
    void setCheck(Check check);

    // Finishes an install that was cut off when every new file is at hand
    // (staged or in place, checked against the package's sizes and CRCs), or
    // else rolls it back from the kept files; removes every staging folder
    // left in temp/. A leftover without a journal (cut off before anything
    // changed, or left by an earlier updater) first gets back any kept file
    // whose name is missing in the installation. No step follows a symbolic
    // link below the installation (InstallationFolder): a file whose way
    // passes through one is neither put back, removed nor moved there.
    //
    // A leftover whose journal exists but cannot be read or parsed is set
    // aside: renamed in temp/ to <name>.set-aside-<yyyyMMdd-hhmmss>, which
    // no run takes up or removes, with a line in update.log (setAsideRecord)
    // saying where.
    //
    // Returns RecoveryStatus::Unfinished, with errorString(), when temp/ is
    // refused or a cut-off install could not be finished or rolled back (its
    // staging folder then stays, for the next run), even where another was
    // set aside; else SetAside when a leftover was set aside; else Whole.
    RecoveryStatus recover();

    // Installs the package at packagePath (after recover(), which a leftover
    // set aside does not stop) and returns the
    // installed paths in archive order, one per entry (absolute; a folder
    // entry ends in "/"). Returns an empty list, with the installation as it
    // was, when the package cannot be opened, is refused, or any entry cannot
    // be written or moved.
    QStringList install(const QString &packagePath);

    // Why the last install() or recover() failed; empty after a success.
    QString errorString() const { return m_error; }

private:
    struct Entry
    {
        QString relativePath;           // below the target directory, cleaned
        bool isDir = false;
        QFile::Permissions permissions; // none when the archive carries none
        quint64 size = 0;               // declared, unpacked
        quint32 crc = 0;                // declared
    };

    // Checks temp/ and holds it locked while it stays open.
    bool lock(const PrivateFolder &temp);
    RecoveryStatus recoverLeftovers(const InstallationFolder &installation, int tempFd);
    // journal: null for a leftover without one.
    bool recoverStaging(const InstallationFolder &installation, int stagingFd, const QString &name,
                        const InstallJournal *journal);
    bool restoreMissingNames(const InstallationFolder &installation, int stagingFd, const QString &name);
    bool setAside(int tempFd, const QString &name, const QString &why);
    bool copyPackage(const QString &packagePath, int stagingFd, QFile *copy);
    // Calls visit for every entry of the package in archive order, with its
    // name as its maker meant it (EntryName), the installation's own folder
    // entry skipped, while visit returns true; false when the package cannot
    // be read, a name cannot be read or visit returned false.
    using EntryVisitor = std::function<bool(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &name)>;
    bool forEachEntry(QIODevice *package, const QString &packagePath, const EntryVisitor &visit);
    bool readEntries(QIODevice *package, const QString &packagePath);
    bool checkDestination(const Entry &entry, const QString &packagePath);
    bool stage(QIODevice *package, const QString &packagePath, int stagingFd);
    bool prepare(int stagingFd, InstallJournal *journal);
    bool fail(const QString &reason);

    QString m_root; // the target directory with one trailing "/"
    FreeSpace m_freeSpace;
    Check m_check;
    QString m_error;
    QVector<Entry> m_entries;
};
