#pragma once

#include <QVector>

class QtTreeWidgetItem;

// The child rows of one tree row, ascending by id: the order they are shown,
// collected and found in. One array of (id, row) pairs: builders add children
// in ascending id order, which appends, so a row costs no allocation of its
// own and a lookup is a binary search. A row added under a smaller id than
// the last one is put in its place.
class ChildRows
{
public:
    struct Entry
    {
        int id;
        QtTreeWidgetItem *row;
    };

    // Walks the rows in id order; dereferencing gives the row, as a map's
    // iterator gives its value.
    class const_iterator
    {
    public:
        explicit const_iterator(const Entry *entry) : m_entry(entry) {}
        QtTreeWidgetItem *operator*() const { return m_entry->row; }
        int key() const { return m_entry->id; }
        QtTreeWidgetItem *value() const { return m_entry->row; }
        const_iterator &operator++()
        {
            ++m_entry;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_entry == other.m_entry; }
        bool operator!=(const const_iterator &other) const { return m_entry != other.m_entry; }

    private:
        const Entry *m_entry;
    };

    int size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The row stored under id; null when there is none.
    QtTreeWidgetItem *value(int id) const;
    // The row with the smallest / largest id, and that id; the list must not be empty.
    QtTreeWidgetItem *first() const { return m_entries.first().row; }
    QtTreeWidgetItem *last() const { return m_entries.last().row; }
    int lastKey() const { return m_entries.last().id; }

    const_iterator begin() const { return const_iterator(m_entries.constData()); }
    const_iterator end() const { return const_iterator(m_entries.constData() + m_entries.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Stores row under id and returns the row stored there before (null when
    // none); the caller decides what becomes of it.
    QtTreeWidgetItem *put(int id, QtTreeWidgetItem *row);

private:
    // The first entry whose id is not below id.
    const Entry *lowerBound(int id) const;

    QVector<Entry> m_entries;
};
