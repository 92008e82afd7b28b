#pragma once

#include <QString>
#include <QVector>

// The paths of the child rows under the top-level rows of one tree, for the
// duplicate-path test that builders run before each project they add. The
// index keeps no copy of a path: each entry points at the name of the child
// row it stands for, which the row keeps unchanged while it is a child, and
// the table carries the path's hash, so growing it never reads a path again.
// Open addressing: adding and asking cost the same however many rows a tree
// holds, and neither allocates per row. A slot holds the hash and the
// number of its entry (8 bytes); probing reads the slots alone and a path
// only when its hash matches.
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
    // Slot hashes that are no path's: a path's own hash is moved off them.
    static constexpr uint kFree = 0;
    static constexpr uint kRemoved = 1; // a free slot that lookups pass over
    static uint storedHash(const QString &path);

    struct Slot
    {
        uint hash = kFree;
        int entry = -1; // in m_entries; a removed slot keeps its entry for the next path put there
    };

    // The hash's top bits after a multiplication by 2^32 / golden ratio, which
    // spreads paths that differ only in their last characters.
    int slotOf(uint hash, int probe) const
    {
        return int((quint64(hash * 0x9e3779b9u) >> m_shift) + uint(probe)) & (m_slots.size() - 1);
    }
    void grow();

    QVector<Slot> m_slots; // a power of two in size (or none), at most three quarters used
    QVector<const QString *> m_entries; // null where an entry was removed; one per used slot
    int m_shift = 32; // 32 - log2(m_slots.size())
    int m_size = 0;
    int m_used = 0; // entries and removed slots
};
