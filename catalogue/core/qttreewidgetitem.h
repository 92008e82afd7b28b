#pragma once

#include "childrows.h"

#include <QJsonValue>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QStringList>

class TreePathIndex;

// One row of the painted tree (QtTreeWidget): a category, a product, a
// resource group or a project. A plain record: its users read the public
// fields directly. Two things sit behind methods because the tree keeps
// indexes of them: the child rows (added only through addChild, and a child's
// name stays as it was when it was added) and the check state.
//
// A row owns its children; a row handed to QtTreeWidget::addItem belongs to
// the tree. Rows are never copied or moved between trees.
class QtTreeWidgetItem
{
public:
    // A product row (localDir() is g_appDirPath + its name).
    QtTreeWidgetItem(int rowId, QString rowName, QString rowDescript, QString rowGroup, QJsonValue product,
                     bool groupRow);
    // A resource-group or project row.
    QtTreeWidgetItem(int rowId, QString rowName, QString rowDescript, QString rowGroup, bool groupRow);
    // A category row.
    QtTreeWidgetItem(int rowId, QString rowName, bool groupRow);
    // Destroys the children first. Virtual so that owners may keep more per row.
    virtual ~QtTreeWidgetItem();

    // The child rows by id, ascending (the order they are shown and collected in).
    const ChildRows &children() const { return m_children; }
    // Stores child under childId. A different row already stored there is
    // destroyed; a null child or one that already has a parent is refused.
    // Does not lay the tree out: the owner calls QtTreeWidget::refresh.
    void addChild(int childId, QtTreeWidgetItem *child);

    // Has children, or is a category or resource group even while it has none.
    bool isGroupRow() const;

    // A resource group with children is ticked exactly when all its children
    // are; any other row keeps its own state.
    bool isChecked() const;
    // Ticks or unticks the row, and every child as well when the row is a
    // resource group (isGroup set).
    void setChecked(bool on);
    void setExpanded(bool on) { expanded = on; }
    void setSynced(bool on) { synced = on; }
    void setWarning(const QString &text) { warning = text; }
    QJsonValue itemJson() const { return json; }
    // A product row's local folder: g_appDirPath followed by its name (made
    // when asked, so it always follows the name); empty for other rows.
    QString localDir() const;

    // Synced and its checkout (the workspace root + name) exists.
    bool isDownloaded() const;
    bool hasDownloadedChild() const;
    // A project: isDownloaded(). A resource group: some ticked child is downloaded.
    bool isAnyDownloaded() const;
    // Some child's name is path (exact case).
    bool hasChildPath(const QString &path) const;
    // The download keys of the ticked children in id order. Sets
    // *anyDownloaded when one of them is downloaded; never clears it.
    QStringList checkedChildKeys(bool *anyDownloaded) const;
    // The download task key: project path, "#", project name.
    QString downloadKey() const;
    static constexpr char kKeySeparator = '#';

    int id;
    QString name;       // category, product or group name, or project path
    QString descript;   // group description or project name; empty: one text line
    QString group;      // repository group, product link or remote URL
    QString warning;
    bool expanded = false;
    bool isGroup = false;
    QRect rowRect;      // written by the layout; empty: hidden
    QRect checkRect;    // written by the layout; empty: no check box to hit
    bool synced = false;
    QJsonValue json;    // the product object of a product row

private:
    Q_DISABLE_COPY(QtTreeWidgetItem)
    // Sets and clears the path index of the rows it holds at the top level.
    friend class TreeRowStore;

    void setOwnChecked(bool on);
    // False for a null row, the row already stored there (old), and a row
    // that belongs to a tree or a parent already.
    static bool canBeTaken(const QtTreeWidgetItem *row, const QtTreeWidgetItem *old);

    ChildRows m_children;
    QtTreeWidgetItem *m_parent = nullptr;
    // Set while this is a top-level row of a tree: the tree's index of the
    // children's paths, which addChild keeps up to date.
    TreePathIndex *m_pathIndex = nullptr;
    int m_checkedChildren = 0;
    bool m_checked = false;
    bool m_productRow = false;
};

Q_DECLARE_METATYPE(QtTreeWidgetItem *)
