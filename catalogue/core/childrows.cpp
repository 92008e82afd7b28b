/*
 * Stores one row's children as (id, row) pairs kept sorted by id in a single array; value and put
 * both find an id by binary search through lowerBound.
 */
#include "childrows.h"

#include <algorithm>
#include <utility>

const ChildRows::Entry *ChildRows::lowerBound(int id) const
{
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), id,
                            [](const Entry &entry, int wanted) { return entry.id < wanted; });
}

QtTreeWidgetItem *ChildRows::value(int id) const
{
    const Entry *entry = lowerBound(id);
    return entry != m_entries.cend() && entry->id == id ? entry->row : nullptr;
}

QtTreeWidgetItem *ChildRows::put(int id, QtTreeWidgetItem *row)
{
    if (m_entries.isEmpty() || m_entries.last().id < id) {
        m_entries.append({id, row});
        return nullptr;
    }
    const int at = int(lowerBound(id) - m_entries.cbegin());
    Entry &entry = m_entries[at];
    // at is the first id not below id: with ids 2, 5, 9, putting 5 replaces the row at index 1,
    // and putting 4 inserts before it.
    if (entry.id == id)
        return std::exchange(entry.row, row);
    m_entries.insert(at, {id, row});
    return nullptr;
}
