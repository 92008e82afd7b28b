#pragma once

#include <QString>

#include <functional>

// An exclusive lock on a workspace's .repo folder, held by a command that
// writes the workspace (init, sync) for the whole of its run, so two runs of
// the tool (a program restarted while its old sync still runs, two
// installations sharing one workspace) never write the same git directory at
// once. The kernel holds it (flock on the folder itself): a run that is
// killed leaves no stale lock, and the git processes the tool starts do not
// inherit it.
class WorkspaceLock
{
public:
    WorkspaceLock() = default;
    ~WorkspaceLock();
    WorkspaceLock(const WorkspaceLock &) = delete;
    WorkspaceLock &operator=(const WorkspaceLock &) = delete;

    // Takes the lock of the folder repoDir (which must exist), waiting as
    // long as another run holds it; waiting() is called once before such a
    // wait. False with *error (the system's reason) when the folder cannot
    // be opened or locked.
    bool acquire(const QString &repoDir, const std::function<void()> &waiting, QString *error);
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
