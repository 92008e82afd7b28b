#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QuaZip;
struct QuaZipFileInfo64;

// Installs an update package (a ZIP archive) over an installation directory,
// all or nothing.
//
// The package is opened once, by name, and copied into a private folder (mode
// 0700) under the installation's temp folder as a file of mode 0600; the
// copy, kept open, is all that is checked and unpacked, so a package replaced
// or rewritten under its name afterwards changes nothing. A package larger
// than updateSizeLimit() of the free space is refused before it is copied.
// The check (see setCheck) runs on the copy before anything else.
//
// Every entry is checked before anything is written. A folder entry "." or
// "./" (the installation itself, as `bsdtar --format zip` writes it first) is
// skipped. The package is refused whole when an entry name is unsafe (see resolveEntryPath), an entry is a
// symbolic link, an entry's destination passes through a symbolic link that
// already exists in the installation (or, for a folder entry, is one), or the
// entries together unpack to more than updateSizeLimit() of the free space of
// the installation's file system (at most kMaxUpdateSize).
// The entries are then unpacked into a staging folder under the installation's
// temp folder, on the same file system, and only when every entry was written
// are the files renamed over the installation, in archive order. A rename
// replaces a file without opening it, so files of a program that is still
// running are replaced too. Should a rename fail, the files already replaced
// are put back. Unix permission bits of the entries are kept; a file entry
// without them takes over the permissions of the file it replaces. A folder
// entry's bits apply only to a folder the package creates, and its owner
// always keeps read, write and search: an existing folder keeps its own.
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

    // Installs the package at packagePath and returns the installed paths in
    // archive order, one per entry (absolute; a folder entry ends in "/").
    // Returns an empty list, with the installation as it was, when the package
    // cannot be opened, is refused, or any entry cannot be written or moved.
    QStringList install(const QString &packagePath);

    // Why the last install() returned an empty list; empty after a success.
    QString errorString() const { return m_error; }

private:
    struct Entry
    {
        QString relativePath;           // below the target directory, cleaned
        bool isDir = false;
        QFile::Permissions permissions; // none when the archive carries none
    };

    bool copyPackage(const QString &packagePath, QFile *copy);
    // Calls visit for every entry of the package in archive order, the
    // installation's own folder entry skipped, while visit returns true;
    // false when the package cannot be read or visit returned false.
    using EntryVisitor = std::function<bool(QuaZip &zip, const QuaZipFileInfo64 &info)>;
    bool forEachEntry(QIODevice *package, const QString &packagePath, const EntryVisitor &visit);
    bool readEntries(QIODevice *package, const QString &packagePath);
    bool checkDestination(const Entry &entry, const QString &packagePath);
    bool stage(QIODevice *package, const QString &packagePath, const QString &stagingRoot);
    bool moveIntoPlace(const QString &stagingRoot, const QString &backupRoot);
    bool fail(const QString &reason);

    QString m_root; // the target directory with one trailing "/"
    FreeSpace m_freeSpace;
    Check m_check;
    QString m_error;
    QVector<Entry> m_entries;
};
