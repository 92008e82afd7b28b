/*
 * Holds one row of a painted tree together with the child rows it owns. It keeps two derived
 * values up to date as rows are added and ticked: the parent's count of ticked children, from
 * which a resource group's tick is derived, and, for a top-level row, the tree's path index of its
 * children's names. Only addChild and setOwnChecked change these values, so the count and the
 * index stay in step with the children. The download queries combine the synced flag with a check
 * of the workspace root on disk.
 */
#include "qttreewidgetitem.h"

#include "appglobals.h"
#include "treepathindex.h"

#include <QDebug>
#include <QFileInfo>

QtTreeWidgetItem::QtTreeWidgetItem(int rowId, QString rowName, QString rowDescript, QString rowGroup,
                                   QJsonValue product, bool groupRow)
    : id(rowId)
    , name(std::move(rowName))
    , descript(std::move(rowDescript))
    , group(std::move(rowGroup))
    , isGroup(groupRow)
    , json(std::move(product))
    , m_productRow(true)
{
}

QtTreeWidgetItem::QtTreeWidgetItem(int rowId, QString rowName, QString rowDescript, QString rowGroup, bool groupRow)
    : id(rowId)
    , name(std::move(rowName))
    , descript(std::move(rowDescript))
    , group(std::move(rowGroup))
    , isGroup(groupRow)
{
}

QtTreeWidgetItem::QtTreeWidgetItem(int rowId, QString rowName, bool groupRow)
    : id(rowId)
    , name(std::move(rowName))
    , isGroup(groupRow)
{
}

QtTreeWidgetItem::~QtTreeWidgetItem()
{
    // Each child's destructor deletes its own children in turn, so the whole subtree is freed with
    // this row.
    qDeleteAll(m_children);
}

void QtTreeWidgetItem::addChild(int childId, QtTreeWidgetItem *child)
{
    // value() gives null when nothing is stored under childId, so old is null for a new id.
    QtTreeWidgetItem *old = m_children.value(childId);
    if (child == this || !canBeTaken(child, old))
        return;
    // The replaced row's tick and path are taken out of this row's count and the tree's index
    // before it is freed, so both keep matching the stored children.
    if (old) {
        if (old->m_checked)
            --m_checkedChildren;
        if (m_pathIndex)
            m_pathIndex->remove(&old->name);
        delete old;
    }
    m_children.put(childId, child);
    // Setting the parent makes canBeTaken refuse this row for any other parent. It also lets the
    // row's later tick changes reach this row's count.
    child->m_parent = this;
    if (child->m_checked)
        ++m_checkedChildren;
    if (m_pathIndex)
        m_pathIndex->add(&child->name);
}

bool QtTreeWidgetItem::canBeTaken(const QtTreeWidgetItem *row, const QtTreeWidgetItem *old)
{
    // The row already stored under the id is refused rather than replaced by itself, because the
    // replacement would free it and keep a dangling pointer.
    if (!row || row == old)
        return false;
    // Taken twice, it would be freed twice.
    if (row->m_parent || row->m_pathIndex) {
        qDebug() << "tree: row" << row->id << "already belongs to a tree and is not added again";
        return false;
    }
    return true;
}

bool QtTreeWidgetItem::isGroupRow() const
{
    return !m_children.isEmpty() || isGroup;
}

bool QtTreeWidgetItem::isChecked() const
{
    // For example, a resource group with 3 children of which 2 are ticked compares 2 with 3 and
    // shows as unticked. The group's own m_checked is ignored here.
    if (isGroup && !m_children.isEmpty())
        return m_checkedChildren == m_children.size();
    return m_checked;
}

void QtTreeWidgetItem::setChecked(bool on)
{
    // The row's own flag is set first. For a resource group each child is then set in turn, which
    // updates this row's count through setOwnChecked and carries on down through nested groups.
    setOwnChecked(on);
    if (!isGroup)
        return;
    for (QtTreeWidgetItem *child : qAsConst(m_children))
        child->setChecked(on);
}

void QtTreeWidgetItem::setOwnChecked(bool on)
{
    // Returning on an unchanged state keeps the parent's count exact. Ticking an already ticked
    // row would otherwise count it twice.
    if (m_checked == on)
        return;
    m_checked = on;
    if (m_parent)
        m_parent->m_checkedChildren += on ? 1 : -1;
}

bool QtTreeWidgetItem::isDownloaded() const
{
    // The workspace root is where the repository tool checks projects out; a
    // checkout deleted by hand no longer counts, nor does a folder of a
    // project that was never synced.
    return synced && QFileInfo::exists(g_parentDirPath + name);
}

bool QtTreeWidgetItem::hasDownloadedChild() const
{
    for (const QtTreeWidgetItem *child : m_children) {
        // Unlike isAnyDownloaded, this ignores ticks: any downloaded child counts.
        if (child->isDownloaded())
            return true;
    }
    return false;
}

bool QtTreeWidgetItem::isAnyDownloaded() const
{
    if (!isGroup)
        return isDownloaded();
    for (const QtTreeWidgetItem *child : m_children) {
        if (child->isChecked() && child->isDownloaded())
            return true;
    }
    return false;
}

bool QtTreeWidgetItem::hasChildPath(const QString &path) const
{
    for (const QtTreeWidgetItem *child : m_children) {
        if (child->name == path)
            return true;
    }
    return false;
}

QStringList QtTreeWidgetItem::checkedChildKeys(bool *anyDownloaded) const
{
    QStringList keys;
    for (const QtTreeWidgetItem *child : m_children) {
        if (!child->isChecked())
            continue;
        keys << child->downloadKey();
        // Once set the flag stays set, so the file system is asked no further.
        if (anyDownloaded && !*anyDownloaded && child->isDownloaded())
            *anyDownloaded = true;
    }
    return keys;
}

QString QtTreeWidgetItem::localDir() const
{
    return m_productRow ? g_appDirPath + name : QString();
}

QString QtTreeWidgetItem::downloadKey() const
{
    // For example, path a/b with project name b gives a/b#b.
    return name + QLatin1Char(kKeySeparator) + descript;
}
