/*
 * Works out where each row lies from two ascending id vectors and binary searches, without storing
 * a place per row. A row's top follows from its index and from how many log areas belong to lower
 * ids, so inserting, removing or opening a log area only edits a vector. insert keeps the row ids
 * ascending and without duplicates; setLogShown and remove keep every log id a row id, which
 * logAreasBefore relies on when it counts log ids as rows above.
 */
#include "listgeometry.h"

#include <algorithm>

namespace {

// Each log area pushes the rows below it down by its height less the line
// it shares with its own row.
constexpr int kLogShift = ListGeometry::kLogHeight - 1;

// Binary search; values must be ascending.
bool sortedContains(const QVector<int> &values, int value)
{
    const auto it = std::lower_bound(values.cbegin(), values.cend(), value);
    return it != values.cend() && *it == value;
}

} // namespace

void ListGeometry::reset(const QVector<int> &ids, const QVector<int> &logShownIds)
{
    m_ids = ids;
    m_logIds = logShownIds;
}

void ListGeometry::clear()
{
    m_ids.clear();
    m_logIds.clear();
}

void ListGeometry::insert(int id)
{
    // Inserting at the lower bound keeps m_ids ascending; an equal id found there stays the only
    // copy.
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end() || *it != id)
        m_ids.insert(it, id);
}

void ListGeometry::remove(int id)
{
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (it != m_ids.end() && *it == id)
        m_ids.erase(it);
    // Closing the log area as well keeps every log id a row id, so a removed row no longer pushes
    // the rows below it down.
    setLogShown(id, false);
}

bool ListGeometry::setLogShown(int id, bool shown)
{
    const auto it = std::lower_bound(m_logIds.begin(), m_logIds.end(), id);
    const bool present = it != m_logIds.end() && *it == id;
    // Nothing changes when the area is already as wanted, and no area opens for an id that has no
    // row.
    if (present == shown || (shown && !contains(id)))
        return false;
    if (shown)
        m_logIds.insert(it, id);
    else
        m_logIds.erase(it);
    return true;
}

bool ListGeometry::contains(int id) const
{
    return sortedContains(m_ids, id);
}

int ListGeometry::indexOf(int id) const
{
    const auto it = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
    return it != m_ids.cend() && *it == id ? int(it - m_ids.cbegin()) : -1;
}

bool ListGeometry::hasLogArea(int id) const
{
    return sortedContains(m_logIds, id);
}

int ListGeometry::logAreasBefore(int index) const
{
    // Rows with a log area whose id is below the row's id come before it.
    if (index >= m_ids.size())
        return m_logIds.size();
    // The count of log ids below the row's id is the lower bound's position in m_logIds.
    return int(std::lower_bound(m_logIds.cbegin(), m_logIds.cend(), m_ids.at(index)) - m_logIds.cbegin());
}

int ListGeometry::topAt(int index, int logAreasAbove) const
{
    // The pitch is one less than itemHeight + spacing, so with spacing 0 a row's last line is the
    // next row's first: with itemHeight 25 and margin 0, row 0 covers -1 to 23 and row 1 starts at
    // 23.
    const int pitch = m_metrics.itemHeight + m_metrics.spacing - 1;
    return m_metrics.margin - 1 + index * pitch + logAreasAbove * kLogShift;
}

QRect ListGeometry::rowRectAt(int index) const
{
    return QRect(m_metrics.margin, topAt(index, logAreasBefore(index)), m_width - 2 * m_metrics.margin,
                 m_metrics.itemHeight);
}

QRect ListGeometry::rowRect(int id) const
{
    const int index = indexOf(id);
    return index < 0 ? QRect() : rowRectAt(index);
}

QRect ListGeometry::logRect(int id) const
{
    if (!hasLogArea(id))
        return QRect();
    const QRect row = rowRect(id);
    // The area starts on the row's last line: for row 0 above it covers 23 to 162, and row 1 then
    // starts at 162.
    return row.isNull() ? QRect() : QRect(row.left(), row.bottom(), row.width(), ListGeometry::kLogHeight);
}

int ListGeometry::bottomAt(int index) const
{
    const int bottom = topAt(index, logAreasBefore(index)) + m_metrics.itemHeight - 1;
    return hasLogArea(m_ids.at(index)) ? bottom + kLogShift : bottom;
}

int ListGeometry::height() const
{
    return m_ids.size() * (m_metrics.itemHeight + m_metrics.spacing) + m_logIds.size() * ListGeometry::kLogHeight;
}

int ListGeometry::firstRowReaching(int y) const
{
    int low = 0;
    int high = m_ids.size();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        // Bottoms never decrease with the index, which this binary search relies on.
        if (bottomAt(middle) < y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}
