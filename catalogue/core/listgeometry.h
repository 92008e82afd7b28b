#pragma once

#include <QRect>
#include <QVector>

// The geometry of the painted list, apart from any window and any row
// record. QRect conventions apply: a rectangle (x, y, w, h) covers lines y
// to y + h - 1.

struct ListMetrics
{
    int itemHeight = 25;
    int spacing = 0; // gap between rows
    int margin = 0;  // around the rows
    int listStyle = 1;
};

// Where every row of a list lies, worked out on demand rather than stored
// per row: rows are all the same height, and only the few task rows whose
// log area is open are taller. It keeps the row ids in ascending order and
// the ids of the rows with a log area, so a row's place costs O(log n), and
// a row that starts, ends, moves or goes changes the place of every row
// below it without any of them being touched. ListRowLayout::layout, which
// writes the places into the rows, is built on it.
class ListGeometry
{
public:
    static constexpr int kLogHeight = 140; // a task's log area

    void setMetrics(const ListMetrics &metrics) { m_metrics = metrics; }
    const ListMetrics &metrics() const { return m_metrics; }
    void setViewWidth(int width) { m_width = width; }

    // Every row, ascending ids, with whether each has a log area.
    void reset(const QVector<int> &ids, const QVector<int> &logShownIds);
    void clear();
    // A new row (without a log area); an id already there changes nothing.
    void insert(int id);
    void remove(int id);
    // Opens or closes the row's log area (task lists only); true when that
    // changed anything.
    bool setLogShown(int id, bool shown);

    bool contains(int id) const;
    int count() const { return m_ids.size(); }
    int idAt(int index) const { return m_ids.at(index); }
    int indexOf(int id) const; // -1 when none
    // Ids of the rows with a log area, ascending.
    const QVector<int> &logShownIds() const { return m_logIds; }
    bool hasLogArea(int id) const;

    // Null rectangles for an id that is not there.
    QRect rowRect(int id) const;
    QRect logRect(int id) const;
    QRect rowRectAt(int index) const;
    // The last line of the row at index, its log area included.
    int bottomAt(int index) const;
    // The view's minimum height: every row with its spacing, and every log area.
    int height() const;
    // The index of the first row whose last line (log area included) is at
    // or below y; count() when there is none.
    int firstRowReaching(int y) const;

private:
    int topAt(int index, int logAreasAbove) const;
    // How many rows with a log area come before index.
    int logAreasBefore(int index) const;

    ListMetrics m_metrics;
    int m_width = 0;
    QVector<int> m_ids;    // ascending
    QVector<int> m_logIds; // ascending; a few at most
};
