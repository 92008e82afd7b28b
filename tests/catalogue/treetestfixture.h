#pragma once

#include "appglobals.h"
#include "qttreewidgetitem.h"
#include "treeitemid.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// A temporary installation: the installation directory is "install" inside a
// temporary folder, which is then the workspace root where checkouts live.
class TreeWorkspace
{
public:
    TreeWorkspace()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("install")));
        setInstallationPaths(m_root.filePath(QStringLiteral("install")));
    }
    // Makes the checkout folder of a project path.
    void checkOut(const QString &path) { QVERIFY(QDir(m_root.path()).mkpath(path)); }

private:
    QTemporaryDir m_root;
};

// Counts the rows alive, so tests can see rows freed.
class CountedRow : public QtTreeWidgetItem
{
public:
    CountedRow(int rowId, const QString &rowName, const QString &rowDescript, bool groupRow)
        : QtTreeWidgetItem(rowId, rowName, rowDescript, QString(), groupRow)
    {
        ++alive;
    }
    ~CountedRow() override { --alive; }
    static inline int alive = 0;
};

inline QtTreeWidgetItem *groupRow(int k, const QString &name = QString(), const QString &descript = QString())
{
    const int id = TreeItemId::topLevel(k);
    return new CountedRow(id, name.isEmpty() ? QStringLiteral("group %1").arg(k) : name, descript, true);
}

// A project row, child j of parent (added to it).
inline QtTreeWidgetItem *projectRow(QtTreeWidgetItem *parent, int j, const QString &path, const QString &name,
                                    bool synced = false)
{
    const int id = TreeItemId::child(parent->id, j);
    auto *row = new CountedRow(id, path, name, false);
    row->setSynced(synced);
    parent->addChild(id, row);
    return row;
}

// A top-level project row, as the search results are.
inline QtTreeWidgetItem *searchRow(int k, const QString &path, const QString &name, bool synced = false)
{
    auto *row = new CountedRow(TreeItemId::topLevel(k), path, name, false);
    row->setSynced(synced);
    return row;
}
