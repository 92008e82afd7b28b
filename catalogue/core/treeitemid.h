#pragma once

// Ids of the painted tree's rows. A top-level row is k << 16 (k >= 1, in the
// order its builder reads the rows); a child is its parent's id + 1 + j for
// the child's index j. So the low 16 bits name the child (0: the row is
// top-level) and the bits above name the top-level row. Ids stay below 2^31.
namespace TreeItemId {

inline constexpr int kShift = 16;
inline constexpr int kParentMask = 0x7fff0000;
inline constexpr int kChildMask = 0xffff;
// The last k and j the scheme has room for: k << 16 must stay below 2^31, and
// parent + 1 + j must not carry into the parent's bits.
inline constexpr int kLastTopLevelIndex = 0x7fff;
inline constexpr int kLastChildIndex = 0xfffe;
// No row has this id; the builders below return it when the scheme is full.
inline constexpr int kNone = 0;

constexpr int parentOf(int id) { return id & kParentMask; }
constexpr bool isTopLevel(int id) { return (id & kChildMask) == 0; }

// The id of the k-th top-level row (k from 1), or kNone once k is past the
// last one the scheme allows; builders stop adding rows there.
int topLevel(int k);
// The id of child j (from 0) of the top-level row parentId, or kNone once j
// is past the last child the scheme allows; builders stop adding children
// there. Both log a debug line when they refuse.
int child(int parentId, int j);

} // namespace TreeItemId
