#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

// Installs an update package (a ZIP archive) over an installation directory,
// all or nothing.
//
// Every entry is checked before anything is written. The package is refused
// whole when an entry name is unsafe (see resolveEntryPath), an entry is a
// symbolic link, or an entry's destination passes through a symbolic link
// that already exists in the installation (or, for a folder entry, is one).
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

    bool readEntries(const QString &packagePath);
    bool checkDestination(const Entry &entry, const QString &packagePath);
    bool stage(const QString &packagePath, const QString &stagingRoot);
    bool moveIntoPlace(const QString &stagingRoot, const QString &backupRoot);
    bool fail(const QString &reason);

    QString m_root; // the target directory with one trailing "/"
    QString m_error;
    QVector<Entry> m_entries;
};
