/*
 * Owns a tree's top-level rows in an id-keyed map and keeps an index of their children's names in
 * step with them. Rows enter through addItem, which hands each one the index so that later
 * children register themselves. They leave through release or clear, which detach them from the
 * index before deleting them. Lookups, sync marking and the collection of checked keys walk the
 * map in id order.
 */
#include "treerowstore.h"

#include "qttreewidgetitem.h"
#include "treeitemid.h"

#include <QDebug>

#include <utility>

TreeRowStore::~TreeRowStore()
{
    // Deletes every row, so the store's ownership ends with it.
    clear();
}

void TreeRowStore::addItem(int id, QtTreeWidgetItem *row)
{
    QtTreeWidgetItem *old = m_items.value(id);
    // QtTreeWidgetItem::canBeTaken decides, given the row and whatever is stored under id, whether
    // the row is accepted.
    if (!QtTreeWidgetItem::canBeTaken(row, old))
        return;
    // A mismatched id is only logged; the row is still stored under id.
    if (id != row->id)
        qDebug() << "tree: row" << row->id << "stored under the id" << id;
    // The old row's children leave the path index before it is deleted.
    if (old)
        release(old);
    m_items.insert(id, row);
    row->m_pathIndex = &m_childPaths;
    // Children the row already has are counted now; later ones are counted through m_pathIndex.
    for (const QtTreeWidgetItem *child : row->children())
        m_childPaths.add(&child->name);
}

void TreeRowStore::release(QtTreeWidgetItem *row)
{
    // Paths are removed while the children's names still exist, since the index holds pointers to
    // them.
    for (const QtTreeWidgetItem *child : row->children())
        m_childPaths.remove(&child->name);
    row->m_pathIndex = nullptr;
    delete row;
}

void TreeRowStore::clear()
{
    // Emptied before the rows go, so nothing a row's destructor might reach
    // sees a half-cleared store.
    const QMap<int, QtTreeWidgetItem *> rows = std::exchange(m_items, {});
    // Keeps its room: a tree is usually filled again at once.
    m_childPaths.clear();
    for (QtTreeWidgetItem *row : rows) {
        // The index was already emptied as a whole, so each row is only detached.
        row->m_pathIndex = nullptr;
        delete row;
    }
}

QtTreeWidgetItem *TreeRowStore::firstItem() const
{
    return m_items.isEmpty() ? nullptr : m_items.first();
}

QtTreeWidgetItem *TreeRowStore::itemById(int id) const
{
    return m_items.value(id);
}

QtTreeWidgetItem *TreeRowStore::rowById(int id) const
{
    if (id <= 0)
        return nullptr;
    if (TreeItemId::isTopLevel(id))
        return m_items.value(id);
    // A child is found through its parent's children, which are keyed by the child's full id.
    const QtTreeWidgetItem *parent = m_items.value(TreeItemId::parentOf(id));
    return parent ? parent->children().value(id) : nullptr;
}

bool TreeRowStore::containsPath(const QString &path) const
{
    return m_childPaths.contains(path);
}

void TreeRowStore::markSynced(const QString &projectName)
{
    for (QtTreeWidgetItem *row : qAsConst(m_items)) {
        // A top-level leaf, such as a search result, is compared itself; a group is searched
        // through its children.
        if (!row->isGroupRow()) {
            if (row->descript == projectName) {
                row->setSynced(true);
                return;
            }
            continue;
        }
        for (QtTreeWidgetItem *child : row->children()) {
            if (child->descript == projectName) {
                child->setSynced(true);
                return;
            }
        }
    }
}

QStringList TreeRowStore::checkedKeys(bool *anyDownloaded) const
{
    QStringList keys;
    for (const QtTreeWidgetItem *row : m_items) {
        // anyDownloaded is passed on to each group's checkedChildKeys.
        if (row->isGroupRow())
            keys << row->checkedChildKeys(anyDownloaded);
        else if (row->isChecked())
            keys << row->downloadKey(); // search results do not ask for a confirmation
    }
    return keys;
}
