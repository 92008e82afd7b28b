#pragma once

#include <QString>
#include <QVector>

// The paths of the child rows under the top-level rows of one tree, for the
// duplicate-path test that builders run before each project they add. The
// index keeps no copy of a path: each entry points at the name of the child
// row it stands for, which the row keeps unchanged while it is a child, and
// carries the path's hash, so growing the table never reads a path again.
// Open addressing in one array: adding and asking cost the same however
// many rows a tree holds, and neither allocates per row.
class TreePathIndex
{
public:
    // Counts the child whose name is *path. The string must stay where it is
    // and unchanged until remove is called with the same pointer.
    void add(const QString *path);
    // Forgets the entry of exactly that string (the child goes); nothing
    // happens when there is none.
    void remove(const QString *path);
    // Some counted child has this path (exact case).
    bool contains(const QString &path) const;
    int size() const { return m_size; }
    // Forgets every entry and keeps the room for as many again.
    void clear();

private:
    struct Slot
    {
        const QString *path = nullptr; // null: free
        uint hash = 0;
        bool removed = false; // a free slot that lookups pass over
    };

    int slotOf(uint hash, int probe) const { return int((hash + uint(probe)) & uint(m_slots.size() - 1)); }
    void grow();

    QVector<Slot> m_slots; // a power of two in size, at most half used
    int m_size = 0;
    int m_used = 0; // entries and removed slots
};
