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
    const int m = metrics.margin;
    const int h = metrics.itemHeight;
    const int s = metrics.spacing;
    result.rows.reserve(items.size());
    QRect cursor(m, m - h - s, viewWidth - 2 * m, h);
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QtListWidgetItem *row = it.value();
        cursor = QRect(cursor.left(), cursor.bottom() + s, cursor.width(), h);
        row->setRowRect(cursor);
        result.height += h + s;
        ListRowSlot slot{it.key(), cursor, cursor.bottom()};
        if (metrics.listStyle == ListStyle::Tasks && row->isLogShown()) {
            cursor = QRect(cursor.left(), cursor.bottom(), cursor.width(), kLogHeight);
            row->setLogRect(cursor);
            result.height += kLogHeight;
            slot.bottom = cursor.bottom();
            result.logShownIds.append(it.key());
        } else {
            row->setLogRect(QRect());
        }
        result.rows.append(slot);
    }
}

int firstRowReaching(const QVector<ListRowSlot> &rows, int y)
{
    const auto it = std::partition_point(rows.cbegin(), rows.cend(),
                                         [y](const ListRowSlot &slot) { return slot.bottom < y; });
    return int(it - rows.cbegin());
}

} // namespace ListRowLayout
