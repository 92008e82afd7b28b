#include "treepathindex.h"

#include <QHash>

#include <utility>

namespace {
constexpr int kFirstSize = 64;
}

uint TreePathIndex::storedHash(const QString &path)
{
    const uint hash = qHash(path);
    return hash > kRemoved ? hash : hash + 2;
}

void TreePathIndex::add(const QString *path)
{
    if (4 * (m_used + 1) > 3 * m_slots.size())
        grow();
    const uint hash = storedHash(*path);
    for (int probe = 0;; ++probe) {
        Slot &slot = m_slots[slotOf(hash, probe)];
        if (slot.hash > kRemoved)
            continue;
        if (slot.hash == kFree) {
            ++m_used;
            slot.entry = int(m_entries.size());
            m_entries.append(path);
        } else {
            m_entries[slot.entry] = path; // a removed slot keeps its entry
        }
        slot.hash = hash;
        ++m_size;
        return;
    }
}

void TreePathIndex::remove(const QString *path)
{
    if (m_size == 0)
        return;
    const uint hash = storedHash(*path);
    for (int probe = 0; probe < m_slots.size(); ++probe) {
        Slot &slot = m_slots[slotOf(hash, probe)];
        if (slot.hash == kFree)
            return;
        if (slot.hash == hash && m_entries.at(slot.entry) == path) {
            m_entries[slot.entry] = nullptr;
            slot.hash = kRemoved;
            --m_size;
            return;
        }
    }
}

bool TreePathIndex::contains(const QString &path) const
{
    if (m_size == 0)
        return false;
    const uint hash = storedHash(path);
    for (int probe = 0; probe < m_slots.size(); ++probe) {
        const Slot &slot = m_slots.at(slotOf(hash, probe));
        if (slot.hash == kFree)
            return false;
        if (slot.hash == hash && *m_entries.at(slot.entry) == path)
            return true;
    }
    return false;
}

void TreePathIndex::clear()
{
    m_slots.fill(Slot());
    m_entries.clear(); // keeps its room
    m_size = 0;
    m_used = 0;
}

void TreePathIndex::grow()
{
    // Removed slots and entries are dropped on the way. The table doubles
    // only when the entries themselves need it and is up to three quarters
    // full, which the spread of slotOf allows: its room follows the number of
    // entries (growing to four times the entries, at most half full, gave
    // 10,000 paths 16 times the room of 1,000, and the first fill of a large
    // tree its time in page faults).
    int size = qMax(kFirstSize, m_slots.size());
    while (8 * (m_size + 1) > 3 * size)
        size *= 2;
    const QVector<Slot> old = std::exchange(m_slots, QVector<Slot>(size));
    m_shift = 32;
    for (int n = size; n > 1; n /= 2)
        --m_shift;
    const QVector<const QString *> oldEntries = std::exchange(m_entries, {});
    m_entries.reserve(m_size);
    m_used = 0;
    for (const Slot &slot : old) {
        if (slot.hash <= kRemoved)
            continue;
        for (int probe = 0;; ++probe) {
            Slot &target = m_slots[slotOf(slot.hash, probe)];
            if (target.hash == kFree) {
                target = {slot.hash, int(m_entries.size())};
                m_entries.append(oldEntries.at(slot.entry));
                ++m_used;
                break;
            }
        }
    }
}
