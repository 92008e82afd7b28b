#pragma once

#include <QString>

// What a fetch that was ended part-way leaves in a repository's
// objects/pack: the pack being received (tmp_pack_*), its index being
// written (tmp_idx_*), and the ".keep" that protects a received pack until
// the fetch has updated its refs ("fetch-pack PID on HOST"). Nothing else
// ever removes them: a stopped server's 4 MB pack stayed in the object store
// after the sync that followed had succeeded.
//
// Only for a repository no fetch of the tool's is writing (the workspace
// lock sees to that).
namespace FetchLeftovers {

// Removes every tmp_pack_* and tmp_idx_* file, and every ".keep" that a
// fetch on this machine wrote and left when it ended. A ".keep" of any other
// content is someone's deliberate one and stays.
void remove(const QString &gitDir);

// The size of the largest tmp_pack_* or tmp_idx_* file; 0 when there is none.
// A fetch that passed the file size limit leaves one of exactly the limit.
qint64 largest(const QString &gitDir);

} // namespace FetchLeftovers
