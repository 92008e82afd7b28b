#pragma once

#include "listgeometry.h"

#include <QMap>
#include <QRect>
#include <QVector>

class QtListWidgetItem;

// The layout of a whole painted list at once, written into its rows.

// A row the layout placed, top to bottom. Rows are named by id, so a row
// removed by the list's owner is simply not found again.
struct ListRowSlot
{
    int id = 0;
    QRect rowRect;
    int bottom = 0; // last line of the row with its log area
};

struct ListLayout
{
    QVector<ListRowSlot> rows; // ascending id; tops never decrease
    int height = 0;            // the view's minimum height
    QVector<int> logShownIds;  // task rows that got a log area, ascending id
};

namespace ListRowLayout {

inline constexpr int kLogHeight = ListGeometry::kLogHeight;

// Places the rows in ascending id: the first row's top is margin - 1, each
// further row starts spacing lines below the last line of the one above
// (with spacing 0 two rows share a line). In the task style a row whose log
// is shown gets a log area kLogHeight high from its own last line, and the
// next row follows the area. Writes every row's rowRect and logRect (empty
// when no area is shown).
ListLayout layout(const QMap<int, QtListWidgetItem *> &items, int viewWidth, const ListMetrics &metrics);
// The same into *result, whose storage is reused (the download window lays
// its rows out again as every task starts and ends).
void layoutInto(ListLayout *result, const QMap<int, QtListWidgetItem *> &items, int viewWidth,
                const ListMetrics &metrics);

// The index of the first row whose last line (log area included) is at or
// below y; rows.size() when there is none.
int firstRowReaching(const QVector<ListRowSlot> &rows, int y);

} // namespace ListRowLayout
