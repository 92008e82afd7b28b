/*
 * Computes the painted tree's geometry. layoutInto walks the top-level rows in key order, and each
 * row's children after it, writing every row's rowRect and checkRect and collecting the shown rows
 * with their keys. placeRow splits one row into check box, arrow and text rectangles, and
 * toolButtons lines up the hovered row's buttons. layout is layoutInto into a fresh result. The
 * collected rows keep non-decreasing tops, which the binary search in firstRowReaching relies on.
 */
#include "treerowlayout.h"

#include "qttreewidgetitem.h"
#include "treetoolbutton.h"

#include <algorithm>

namespace TreeRowLayout {

namespace {

void hide(QtTreeWidgetItem *row)
{
    // Empty rectangles mark a row as not shown, so hit tests on it find nothing.
    row->rowRect = QRect();
    row->checkRect = QRect();
}

void place(QtTreeWidgetItem *row, const QRect &rect, const TreeMetrics &metrics)
{
    row->rowRect = rect;
    // Only checkRect is taken from the placement, so twoLines and reservedWidth do not matter
    // here.
    row->checkRect = placeRow(rect, row->isGroupRow(), false, 0, metrics).checkRect;
}

} // namespace

TreeLayout layout(const QMap<int, QtTreeWidgetItem *> &items, int viewWidth,
                  const TreeMetrics &metrics, bool downloadedOnly)
{
    TreeLayout result;
    layoutInto(&result, items, viewWidth, metrics, downloadedOnly);
    return result;
}

void layoutInto(TreeLayout *layout, const QMap<int, QtTreeWidgetItem *> &items, int viewWidth,
                const TreeMetrics &metrics, bool downloadedOnly)
{
    TreeLayout &result = *layout;
    result.rows.clear(); // keeps its room
    // Reserving room for every top-level row and child at once avoids regrowth during the walk;
    // hidden rows make this an upper bound.
    int rowCount = items.size();
    for (const QtTreeWidgetItem *row : items)
        rowCount += row->children().size();
    result.rows.reserve(rowCount);
    const int width = viewWidth - 2 * metrics.leftMargin;
    // Starting here puts the first top-level row at y = -1 once spacing is added. Example: spacing
    // 5, rowHeight 25, leftMargin 10 and viewWidth 300 give a first row (10, -1, 280, 25) whose
    // bottom is 23, a child at y = 23 ending at 47, and the next top-level row at y = 52.
    int bottom = -metrics.spacing - 1; // the last line of the row above
    for (auto top = items.cbegin(); top != items.cend(); ++top) {
        QtTreeWidgetItem *row = top.value();
        // In downloaded-only mode a top-level row stays only when hasDownloadedChild says so.
        const bool shown = !downloadedOnly || row->hasDownloadedChild();
        if (shown) {
            const QRect rect(metrics.leftMargin, bottom + metrics.spacing, width, metrics.rowHeight);
            place(row, rect, metrics);
            bottom = rect.bottom();
            result.rows.append({top.key(), 0, rect});
        } else {
            hide(row);
        }
        // Children are walked even when closed, so each one's rectangles are emptied and no hit
        // area from an earlier layout remains.
        const bool open = shown && row->expanded && row->isGroupRow();
        const ChildRows &children = row->children();
        for (auto it = children.cbegin(); it != children.cend(); ++it) {
            QtTreeWidgetItem *child = it.value();
            if (!open || (downloadedOnly && !child->isDownloaded())) {
                hide(child);
                continue;
            }
            // A child starts on the last line of the row above, with no spacing, so neighbouring
            // rows share one line.
            const QRect rect(metrics.leftMargin, bottom, width, metrics.rowHeight);
            place(child, rect, metrics);
            bottom = rect.bottom();
            result.rows.append({top.key(), it.key(), rect});
        }
    }
    // With no row shown this is -1.
    result.height = bottom + metrics.spacing;
}

TreeRowPlacement placeRow(const QRect &rowRect, bool groupRow, bool twoLines,
                          int reservedWidth, const TreeMetrics &metrics)
{
    TreeRowPlacement placement;
    const int top = rowRect.top();
    int x = rowRect.left();
    // Example: checkable, leftMargin 10, a leaf row starting at x 10. x becomes 15, then 45, where
    // the check box goes, then 65, and 75 after the one-line indent. So nameRect starts at 75 and
    // is rowRect.width() - 75 wide.
    if (metrics.checkable) {
        x += metrics.leftMargin / 2;
        if (!groupRow)
            x += kRowLevel * metrics.leftMargin + 20;
        placement.checkRect = QRect(x, top + (rowRect.height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
        x += groupRow ? 30 : 20;
    } else {
        // Without check boxes the check rect is a zero-size point at the row's top-left, and a
        // group's arrow is placed against it.
        placement.checkRect = QRect(rowRect.left(), top, 0, 0);
        x += groupRow ? 20 : 30;
    }
    if (groupRow) {
        placement.arrowRect = QRect(placement.checkRect.right() + 2, top + (metrics.rowHeight - kArrowSize) / 2,
                                    kArrowSize, kArrowSize);
    }
    // The level indent is added only to one-line leaf rows; two-line rows start their text at x as
    // it stands.
    if (!twoLines) {
        if (!groupRow)
            x += kRowLevel * metrics.leftMargin;
        placement.nameRect = QRect(x, top, rowRect.width() - x, rowRect.height());
        return placement;
    }
    placement.nameRect = QRect(x, top, rowRect.width() - reservedWidth - x, rowRect.height() / 2);
    placement.descriptRect = QRect(x, placement.nameRect.bottom(), placement.nameRect.width(),
                                   placement.nameRect.height());
    return placement;
}

int buttonAreaWidth(bool customGitUrl)
{
    return kButtonAreaPitch * (customGitUrl ? 5 : 6);
}

QVector<TreeButtonSlot> toolButtons(const QRect &rowRect, bool groupRow, int rowHeight,
                                    int leafAreaWidth, bool customGitUrl)
{
    using namespace TreeToolButton;
    QVector<int> keys{Download};
    if (!groupRow) {
        keys << ClearLocal << OpenFolder;
        if (customGitUrl)
            keys << OpenRepoUrl;
        else
            keys << OpenGitee << OpenGithub;
        keys << Share;
    }
    // Group rows reserve a fixed area; a leaf's area comes from the caller, such as
    // buttonAreaWidth.
    const int areaWidth = groupRow ? kGroupButtonAreaWidth : leafAreaWidth;
    QRect rect(rowRect.right() - areaWidth, rowRect.top() + (rowHeight - kButtonSize) / 2, kButtonSize, kButtonSize);
    QVector<TreeButtonSlot> buttons;
    buttons.reserve(keys.size());
    for (int key : qAsConst(keys)) {
        buttons.append({key, rect});
        // Each button moves right by its size minus one plus the gap, 33 pixels. Example:
        // rowRect.right() 299 and a leaf area of 204 put six buttons at 95, 128, 161, 194, 227 and
        // 260.
        rect.moveLeft(rect.right() + kButtonGap);
    }
    return buttons;
}

int firstRowReaching(const QVector<TreeVisibleRow> &rows, int y)
{
    // Requires rows whose bottoms never decrease, as layoutInto's equal-height rows with
    // non-decreasing tops give; the binary search then finds the first bottom at or below y.
    const auto it = std::partition_point(rows.cbegin(), rows.cend(),
                                         [y](const TreeVisibleRow &row) { return row.rect.bottom() < y; });
    return int(it - rows.cbegin());
}

} // namespace TreeRowLayout
