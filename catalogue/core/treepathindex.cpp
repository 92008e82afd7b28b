#include "treepathindex.h"

#include <QHash>

#include <utility>

namespace {
constexpr int kFirstSize = 64;
}

void TreePathIndex::add(const QString *path)
{
    if (2 * (m_used + 1) > m_slots.size())
        grow();
    const uint hash = qHash(*path);
    for (int probe = 0;; ++probe) {
        Slot &slot = m_slots[slotOf(hash, probe)];
        if (!slot.path) {
            if (!slot.removed)
                ++m_used;
            slot = {path, hash, false};
            ++m_size;
            return;
        }
    }
}

void TreePathIndex::remove(const QString *path)
{
    if (m_size == 0)
        return;
    const uint hash = qHash(*path);
    for (int probe = 0; probe < m_slots.size(); ++probe) {
        Slot &slot = m_slots[slotOf(hash, probe)];
        if (!slot.path && !slot.removed)
            return;
        if (slot.path == path) {
            slot = {nullptr, 0, true};
            --m_size;
            return;
        }
    }
}

bool TreePathIndex::contains(const QString &path) const
{
    if (m_size == 0)
        return false;
    const uint hash = qHash(path);
    for (int probe = 0; probe < m_slots.size(); ++probe) {
        const Slot &slot = m_slots.at(slotOf(hash, probe));
        if (!slot.path && !slot.removed)
            return false;
        if (slot.path && slot.hash == hash && *slot.path == path)
            return true;
    }
    return false;
}

void TreePathIndex::clear()
{
    m_slots.fill(Slot());
    m_size = 0;
    m_used = 0;
}

void TreePathIndex::grow()
{
    // Removed slots are dropped on the way; the table doubles only when the
    // entries themselves need it.
    int size = qMax(kFirstSize, m_slots.size());
    while (4 * (m_size + 1) > size)
        size *= 2;
    const QVector<Slot> old = std::exchange(m_slots, QVector<Slot>(size));
    m_used = 0;
    for (const Slot &slot : old) {
        if (!slot.path)
            continue;
        for (int probe = 0;; ++probe) {
            Slot &target = m_slots[slotOf(slot.hash, probe)];
            if (!target.path) {
                target = slot;
                ++m_used;
                break;
            }
        }
    }
}
