#pragma once

#include "treepathindex.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QtTreeWidgetItem;

// The rows of one painted tree: the top-level rows by id, which the store
// owns, and what the tree's users ask of them. Needs no window.
//
// The duplicate-path test that builders run before each project they add
// answers from an index of the children's paths, so filling a tree of N
// projects costs O(N) and not O(N^2). The store hands the index to the rows
// it holds at the top level, and their addChild keeps it up to date; the
// rows themselves know nothing of the store.
class TreeRowStore
{
public:
    TreeRowStore() = default;
    ~TreeRowStore();

    const QMap<int, QtTreeWidgetItem *> &items() const { return m_items; }

    // Takes the row and stores it under id (the row's own id). A different
    // row already stored there is destroyed; a null row, or one that already
    // belongs to a tree or a parent, is refused.
    void addItem(int id, QtTreeWidgetItem *row);
    // Destroys every row, children first; every pointer to them is then invalid.
    void clear();

    QtTreeWidgetItem *firstItem() const;
    // The top-level row stored under id, or null; children are not found.
    QtTreeWidgetItem *itemById(int id) const;
    // The top-level or child row with this id (through its parent for a
    // child), or null. Never inserts anything.
    QtTreeWidgetItem *rowById(int id) const;
    bool isEmpty() const { return m_items.isEmpty(); }

    // Some child of some top-level row has this path as its name (exact case).
    bool containsPath(const QString &path) const;
    // Marks the first project row (in id order) named projectName synced.
    void markSynced(const QString &projectName);
    // The download keys of every ticked project: a group's ticked children,
    // and ticked top-level leaves (search results), in id order. Sets
    // *anyDownloaded when a ticked child is downloaded; never clears it.
    QStringList checkedKeys(bool *anyDownloaded) const;

private:
    Q_DISABLE_COPY(TreeRowStore)
    void release(QtTreeWidgetItem *row);

    QMap<int, QtTreeWidgetItem *> m_items;
    TreePathIndex m_childPaths; // the names of the children of the top-level rows
};
