#pragma once

#include "productinfo.h"
#include "repolistoutput.h"

#include <QVector>

#include <functional>

class QtTreeWidgetItem;

// Turns a product's groups and the repository tool's `list` output into rows
// of the product view's trees. No widget and no waiting: the product view
// runs the tool and hands the rows to its trees. Ids follow TreeItemId; rows
// the id scheme has no room for are not made (TreeItemId logs a debug line).
namespace ProjectRows {

// The row of a resource group (unticked, no children), with the id of its
// index in the product's "repoGroup" array; null past the last id. A
// warning is kept on the row and written to the debug stream.
QtTreeWidgetItem *groupRow(const ProductGroup &group);

// Gives a group row of the all-projects tree its projects: one row per entry,
// id groupRow's id + 1 + the entry's line position, taking the group row's
// tick; synced when checkedOutNames (the names-only output) names it.
// Entries whose path listedElsewhere accepts (shown under another group
// already) are left out. Returns the number of rows added.
int addGroupProjects(QtTreeWidgetItem *groupRow, const QVector<RepoListEntry> &entries,
                     const QString &checkedOutNames, const std::function<bool(const QString &)> &listedElsewhere);

// A group row of the downloaded tree: unticked, without the warning, holding
// every entry (all checked out) as a synced, unticked project row.
QtTreeWidgetItem *downloadedGroupRow(const ProductGroup &group, const QVector<RepoListEntry> &entries);

// The rows of a search: top-level, synced projects, one per distinct path in
// the order listed, the n-th with the id TreeItemId::topLevel(n + 1) (the
// first search row is 2 << 16). The caller takes them.
QVector<QtTreeWidgetItem *> searchRows(const QVector<RepoListEntry> &entries);

} // namespace ProjectRows
