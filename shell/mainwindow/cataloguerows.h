#pragma once

#include <QJsonValue>
#include <QString>

class QtTreeWidgetItem;

// The main window's product tree rows made from the catalogue files, read by
// the same CatalogueReader as the product view, so both agree on names and
// ids. No window is needed: the rows are plain records until a tree takes them.
namespace CatalogueRows {

// The category row of one catalogue file, with one product row per element
// of its product array under the ids id + 1 + j (an element that is not an
// object gives a row with empty texts; elements past the last child id the
// scheme has room for are dropped with a debug line). Null when the file
// gives no category (unreadable, not JSON, root not an object, no key, empty
// first key); the caller owns the row.
QtTreeWidgetItem *categoryRow(int id, const QString &filePath);

// A product row: its "productName", an empty description, its "productLink"
// (a missing or non-string value reads as empty) and the whole object.
QtTreeWidgetItem *productRow(int id, const QJsonValue &product);

} // namespace CatalogueRows
