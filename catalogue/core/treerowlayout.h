#pragma once

#include <QMap>
#include <QRect>
#include <QVector>

class QtTreeWidgetItem;

// The geometry of the painted tree, apart from any window: where rows,
// check boxes, arrows, texts and tool buttons go. QRect conventions apply: a
// rectangle (x, y, w, h) covers lines y to y + h - 1, bottom() is the last.

struct TreeMetrics
{
    int leftMargin = 0; // x of every row; also drives the indents
    int spacing = 0;    // gap before each top-level row
    int rowHeight = 25;
    bool checkable = false;
};

// A row that the layout placed, top to bottom. The row is named by its keys
// rather than by pointer, so a row replaced or cleared by the tree's owner is
// simply not found again.
struct TreeVisibleRow
{
    int topKey = 0;   // key of the top-level row in the tree
    int childKey = 0; // key in that row's children; 0 for the top-level row itself
    QRect rect;
};

struct TreeLayout
{
    QVector<TreeVisibleRow> rows; // in paint order; tops never decrease
    int height = 0;               // last line of the last row + spacing
};

// Where the parts of one row are painted.
struct TreeRowPlacement
{
    QRect checkRect;    // (left, top, 0, 0) without check boxes
    QRect arrowRect;    // group rows only
    QRect nameRect;     // one-line rows: the whole text; two-line rows: line 1
    QRect descriptRect; // two-line rows: line 2
};

struct TreeButtonSlot
{
    int key; // TreeToolButton::Key
    QRect rect;
};

namespace TreeRowLayout {

inline constexpr int kRowLevel = 1; // every row is painted at level 1
inline constexpr int kCheckBoxSize = 16;
inline constexpr int kArrowSize = 16;
inline constexpr int kButtonSize = 24;
inline constexpr int kButtonGap = 10;
inline constexpr int kButtonAreaPitch = 34;     // room reserved per leaf button
inline constexpr int kGroupButtonAreaWidth = 130;

// Places every row and returns the rows to paint. A top-level row starts
// `spacing` lines below the last line of the row above it, a child on the
// last line of the row above it; the first row starts at y = -1. Children of
// collapsed groups get empty rectangles. In downloaded-only mode a top-level
// row without a downloaded child is hidden with its children, and so is every
// child that is not downloaded. Writes rowRect and checkRect of every row.
TreeLayout layout(const QMap<int, QtTreeWidgetItem *> &items, int viewWidth,
                  const TreeMetrics &metrics, bool downloadedOnly);
// The same into *result, whose storage is reused (a view lays its rows out
// again after every fill and every expanded or collapsed group).
void layoutInto(TreeLayout *result, const QMap<int, QtTreeWidgetItem *> &items, int viewWidth,
                const TreeMetrics &metrics, bool downloadedOnly);

// twoLines: the row has a description. reservedWidth narrows line 1 (the
// room of the hovered row's tool buttons).
TreeRowPlacement placeRow(const QRect &rowRect, bool groupRow, bool twoLines,
                          int reservedWidth, const TreeMetrics &metrics);

// The width a leaf's tool buttons take: 170 with a custom repository URL
// (five buttons), 204 without (six).
int buttonAreaWidth(bool customGitUrl);

// The hovered row's tool buttons, left to right: Download alone for a group
// row; for a leaf Download, ClearLocal, OpenFolder, then OpenRepoUrl with a
// custom repository URL or OpenGitee and OpenGithub without, then Share.
QVector<TreeButtonSlot> toolButtons(const QRect &rowRect, bool groupRow, int rowHeight,
                                    int leafAreaWidth, bool customGitUrl);

// The index of the first row whose last line is at or below y (rows.size()
// when there is none). With the rows' tops this bounds the rows that a
// band of lines touches without walking the whole tree.
int firstRowReaching(const QVector<TreeVisibleRow> &rows, int y);

} // namespace TreeRowLayout
