#pragma once

#include "qttreewidgetitem.h"
#include "treetoolbutton.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

class QtTreeWidgetPrivate;

// The colour roles of QtTreeWidget::setColor. Roles 4 to 6 are accepted and
// paint nothing; other values change nothing.
namespace TreeColorRole {
enum Role : int {
    Background = 0,   // the whole view
    Text = 1,         // first line of two-line rows
    DescriptText = 2, // second line of two-line rows
    Row = 3,          // a row's fill
    HoverRow = 7,     // the fill of the row under the pointer
};
} // namespace TreeColorRole

// The painted two-level tree of the main program: the main window's product
// list (categories and products, style 1) and the product page's resource
// trees (groups and projects, with check boxes and per-row tool buttons). No
// item views and no widget per row: a frameless scroll area holds the view
// (QtTreeWidgetPrivate) that keeps, lays out and paints the rows.
//
// Owners configure a tree once (the setters below only store, unless noted)
// and refill it many times with clear() and addItem(). Rows belong to the
// tree; clear() or a replacing addItem() destroys them.
//
// Signals carry a row of this tree and are delivered directly, so the row is
// valid during the call. A slot may clear or rebuild the tree, also inside a
// nested event loop: the tree touches no row after emitting.
class QtTreeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QtTreeWidget(QWidget *parent = nullptr);
    ~QtTreeWidget() override;

    // Model. Ids follow TreeItemId (treeitemid.h); rows are shown, searched
    // and collected in ascending id order.
    // Takes the row; a different row already under id is destroyed. The
    // layout and repaint follow before the next paint or mouse event.
    void addItem(int id, QtTreeWidgetItem *row);
    // Destroys every row; the selected id is kept.
    void clear();
    QtTreeWidgetItem *firstItem() const;
    // Top-level rows only; a child is found through its parent's children().
    QtTreeWidgetItem *itemById(int id) const;
    bool isEmpty() const;
    // Some child of some top-level row is named path (exact case); answered
    // from an index, so a builder may ask before every project it adds.
    bool containsPath(const QString &path) const;
    // Marks the first project row (in id order) named projectName synced; no repaint.
    void markSynced(const QString &projectName);
    // The download keys ("path#name") of every ticked project in id order.
    // Sets *anyDownloaded when a ticked project under a group is downloaded;
    // never clears it.
    QStringList checkedKeys(bool *anyDownloaded) const;
    // No repaint: callers refresh().
    void setSelectedId(int id);
    int selectedId() const;

    // Look and behaviour.
    void setColor(int role, const QColor &colour);
    // 1 is the product list (selection shown, presses refused while
    // g_catalogBusy is set); 5 and above are ignored. Repaints.
    void setTreeStyle(int style);
    void setRowHeight(int height);
    void setSpacing(int spacing);
    void setLeftMargin(int margin); // may be negative
    void setFontPixelSize(int pixelSize);
    void setCheckable(bool on);
    void setShowToolButtons(bool on);
    // Shows only downloaded projects and the groups that hold one. Lays out and repaints.
    void setDownloadedOnly(bool on);
    // With a valid colour, group rows' first lines are drawn in the accent
    // colour (g_highlightColor, not the colour passed); an invalid one changes nothing.
    void setGroupHighlight(bool on, const QColor &colour);
    // Shown centred when there is nothing to show. Repaints.
    void setEmptyText(const QString &text, const QString &colourName);
    QString emptyText() const;
    QString emptyTextColour() const;
    // Lays out and repaints now (after rows were expanded, ticked or given children).
    void refresh();

signals:
    // A press selected another leaf, expanded a group row, or ticked a
    // top-level row that has no children.
    void signalItemClicked(QtTreeWidgetItem *item);
    // A press on a tool button of the hovered row; index is a TreeToolButton::Key.
    void signalItemToolBtnClicked(QtTreeWidgetItem *item, int index);

private:
    QtTreeWidgetPrivate *d;
};
