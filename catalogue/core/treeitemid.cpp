/*
 * Builds the painted tree's row ids, logging and returning kNone when a top-level index or child
 * index falls outside the scheme's room.
 */
#include "treeitemid.h"

#include <QDebug>

namespace TreeItemId {

int topLevel(int k)
{
    if (k < 1 || k > kLastTopLevelIndex) {
        qDebug() << "tree: no id left for top-level row" << k << "- rows from here on are dropped";
        return kNone;
    }
    return k << kShift;
}

int child(int parentId, int j)
{
    if (parentId <= 0 || !isTopLevel(parentId) || j < 0 || j > kLastChildIndex) {
        qDebug() << "tree: no id left for child" << j << "of row" << parentId
                 << "- children from here on are dropped";
        return kNone;
    }
    // Example: child 0 of the first top-level row (65536) is 65537.
    return parentId + 1 + j;
}

} // namespace TreeItemId
