/*
 * Lays out a whole list by feeding its rows' ids, in the map's ascending key order, into a fresh
 * ListGeometry and writing each row's rectangles back into its item. The slots it records can then
 * be searched by firstRowReaching without the items.
 */
#include "listrowlayout.h"

#include "liststyle.h"
#include "qtlistwidgetitem.h"

#include <algorithm>

namespace ListRowLayout {

ListLayout layout(const QMap<int, QtListWidgetItem *> &items, int viewWidth, const ListMetrics &metrics)
{
    ListLayout result;
    layoutInto(&result, items, viewWidth, metrics);
    return result;
}

void layoutInto(ListLayout *layout, const QMap<int, QtListWidgetItem *> &items, int viewWidth,
                const ListMetrics &metrics)
{
    ListLayout &result = *layout;
    result.rows.clear(); // keeps its room
    result.logShownIds.clear();
    result.height = 0;
    if (items.isEmpty())
        return;
    QVector<int> ids;
    ids.reserve(items.size());
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        ids.append(it.key());
        // Log areas count only in the task style; in other styles a row's shown log takes no room.
        if (metrics.listStyle == ListStyle::Tasks && it.value()->isLogShown())
            result.logShownIds.append(it.key());
    }
    ListGeometry geometry;
    geometry.setMetrics(metrics);
    geometry.setViewWidth(viewWidth);
    geometry.reset(ids, result.logShownIds);
    result.rows.reserve(items.size());
    int index = 0;
    // The index advances with the map iterator, so it is the row's position among the geometry's
    // ascending ids.
    for (auto it = items.cbegin(); it != items.cend(); ++it, ++index) {
        QtListWidgetItem *row = it.value();
        const QRect rowRect = geometry.rowRectAt(index);
        row->setRowRect(rowRect);
        row->setLogRect(geometry.logRect(it.key()));
        result.rows.append({it.key(), rowRect, geometry.bottomAt(index)});
    }
    result.height = geometry.height();
}

int firstRowReaching(const QVector<ListRowSlot> &rows, int y)
{
    // Slots are appended top to bottom, so their bottoms never decrease and partition_point finds
    // the first bottom at or below y by binary search.
    const auto it = std::partition_point(rows.cbegin(), rows.cend(),
                                         [y](const ListRowSlot &slot) { return slot.bottom < y; });
    return int(it - rows.cbegin());
}

} // namespace ListRowLayout
