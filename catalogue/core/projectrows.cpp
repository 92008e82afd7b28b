/*
 * Builds QtTreeWidgetItem rows for the product view: plainGroupRow makes the bare group row that
 * groupRow and downloadedGroupRow start from, and projectRow the project rows. Every id comes from
 * TreeItemId; a kNone id stops row creation, and the rows made go back to the caller.
 */
#include "projectrows.h"

#include "qttreewidgetitem.h"
#include "treeitemid.h"

#include <QDebug>
#include <QSet>

namespace ProjectRows {

namespace {

QtTreeWidgetItem *projectRow(int id, const RepoListEntry &entry)
{
    return new QtTreeWidgetItem(id, entry.path, entry.name, entry.url, false);
}

QtTreeWidgetItem *plainGroupRow(const ProductGroup &group)
{
    // Example: the group at index 3 of "repoGroup" asks for topLevel(4).
    const int id = TreeItemId::topLevel(group.index + 1);
    if (id == TreeItemId::kNone)
        return nullptr;
    return new QtTreeWidgetItem(id, group.groupName, group.descript, group.group, true);
}

} // namespace

QtTreeWidgetItem *groupRow(const ProductGroup &group)
{
    QtTreeWidgetItem *row = plainGroupRow(group);
    // A null row is returned as it is, without logging.
    if (row && !group.warning.isEmpty()) {
        row->setWarning(group.warning);
        qDebug() << "catalogue: group" << group.groupName << "(" << group.group << ") carries a warning:"
                 << group.warning;
    }
    return row;
}

int addGroupProjects(QtTreeWidgetItem *groupRow, const QVector<RepoListEntry> &entries,
                     const QString &checkedOutNames, const std::function<bool(const QString &)> &listedElsewhere)
{
    int added = 0;
    // groupRow must not be null; its tick is read once, so every child added in this call takes
    // the same state.
    const bool checked = groupRow->isChecked();
    for (const RepoListEntry &entry : entries) {
        // An empty listedElsewhere filters nothing.
        if (listedElsewhere && listedElsewhere(entry.path))
            continue;
        const int id = TreeItemId::child(groupRow->id, entry.position);
        // break, not continue: the first entry without room ends the loop, and later entries are
        // not added even if their position would fit.
        if (id == TreeItemId::kNone)
            break;
        QtTreeWidgetItem *row = projectRow(id, entry);
        row->setChecked(checked);
        // Synced is decided by name against the names-only output, not by path.
        row->setSynced(RepoListOutput::namesContain(checkedOutNames, entry.name));
        groupRow->addChild(id, row);
        ++added;
    }
    return added;
}

QtTreeWidgetItem *downloadedGroupRow(const ProductGroup &group, const QVector<RepoListEntry> &entries)
{
    QtTreeWidgetItem *row = plainGroupRow(group);
    if (!row)
        return nullptr;
    for (const RepoListEntry &entry : entries) {
        const int id = TreeItemId::child(row->id, entry.position);
        if (id == TreeItemId::kNone)
            break;
        QtTreeWidgetItem *project = projectRow(id, entry);
        project->setSynced(true);
        row->addChild(id, project);
    }
    return row;
}

QVector<QtTreeWidgetItem *> searchRows(const QVector<RepoListEntry> &entries)
{
    QVector<QtTreeWidgetItem *> rows;
    QSet<QString> paths;
    for (const RepoListEntry &entry : entries) {
        if (paths.contains(entry.path))
            continue;
        // The n-th kept row, counting from 0, gets topLevel(n + 2), so the first is topLevel(2).
        const int id = TreeItemId::topLevel(rows.size() + 2);
        if (id == TreeItemId::kNone)
            break;
        // A path is remembered only once its row is made, so a later duplicate is skipped and the
        // first listing wins.
        paths.insert(entry.path);
        QtTreeWidgetItem *row = projectRow(id, entry);
        row->setSynced(true);
        rows.append(row);
    }
    return rows;
}

} // namespace ProjectRows
