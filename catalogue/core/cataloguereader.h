#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVector>

// One category of the catalogue: a catalogue file that could be read.
struct CatalogueCategory
{
    int id = 0;         // from the file's position in the listing (TreeItemId::topLevel)
    QString name;       // the smallest key of the file's root object
    QJsonArray products; // the value under that key; product j has the id TreeItemId::child(id, j)
};

// The catalogue files: every "*.json" entry of the manifest checkout's
// catalogue directory (WorkspaceLayout::kCatalogueDir). Shared by the main window's product tree and the
// product view, so both agree on names, order and ids.
namespace CatalogueReader {

inline constexpr char kNameFilter[] = "*.json";
// A catalogue file is a few kilobytes of JSON; the reader takes at most this.
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// The entries matching "*.json" without regard to case, files and
// directories alike (hidden ones excluded), in name order ignoring case, as
// absolute paths. Every entry uses up a position, also one that gives no
// category, so the ids of the others do not move when one file breaks.
QStringList entries(const QString &dirPath);

// Reads one catalogue file. False, with nothing written, when the file cannot
// be read (a directory cannot), is not a regular file (a link, which is not
// followed, a device, a pipe), is larger than kMaxFileBytes, is not JSON (a
// file cut short), has a root that is not an object or no key, or whose
// smallest key (by UTF-16 code units) is empty; a debug line then names the
// file and the reason. The checkout comes from outside: a link to /dev/zero
// or to a large file costs nothing. Only the smallest key is read; a value
// that is not an array gives no products.
bool readCategory(const QString &filePath, QString *name, QJsonArray *products);

// Every category of the directory, in listing order, with its id. Entries past
// the last id the tree has room for are dropped (with a debug line).
QVector<CatalogueCategory> readAll(const QString &dirPath);

} // namespace CatalogueReader
