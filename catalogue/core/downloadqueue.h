#pragma once

#include "downloadtask.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// The bookkeeping of the download window's queue, without any widget: which
// tasks exist under which ids, in which state, which one runs, and what
// adding, ending and removing tasks does to them. The window keeps its task
// rows in step with it.
//
// A task is one project download, named by a download task key
// "path#name", with a DownloadState and an id of the DownloadTaskId scheme:
// in key order the running task comes first, then the waiting tasks in the
// order they were added, then the ended tasks in the order they ended.
//
// At most one task exists per project name. At most one task downloads, and
// it always has the lowest key: every waiting task was added after it.
class DownloadQueue
{
public:
    static constexpr int kNoTask = 0;

    // Splits "path#name" (empty parts kept). False unless the key has
    // exactly one "#". An empty name is a valid key: its download fails.
    static bool parseKey(const QString &key, QString *path, QString *name);
    static QString makeKey(const QString &path, const QString &name);

    struct Task
    {
        int id = kNoTask; // the key: plain, or ended
        QString path;
        QString name;
        int state = DownloadState::Waiting;
    };

    struct AddResult
    {
        QVector<int> removed; // ended tasks replaced by a new task of their project
        QVector<int> added;   // new waiting tasks, in key order
        bool merged = false;  // some key's project was in the queue already
    };

    struct EndResult
    {
        int id = kNoTask;      // the plain id it ran under; kNoTask when nothing ran
        int endedId = kNoTask; // its key from now on
        QString name;
        int state = DownloadState::Waiting; // Finished or Failed
    };

    // Adds one waiting task per key whose project is not waiting or
    // downloading already; a project whose task has ended gets a new task in
    // place of the old one. The key at position i gets the id base + 1 + i,
    // base being the largest plain id in the queue (0 when empty), so ids
    // are never reused while tasks remain. Keys that do not parse are
    // skipped, as are keys whose id would pass DownloadTaskId::kMaxPlainId.
    AddResult add(const QStringList &keys);

    // Makes the first waiting task the downloading one and returns its id;
    // kNoTask when a task downloads already or none waits.
    int startNext();
    // Ends the downloading task (Finished on success, else Failed) and
    // re-keys it. Nothing happens when no task downloads.
    EndResult endCurrent(bool success);

    // A run lasts from the queue's last becoming idle to its becoming idle
    // again. Ends the run: returns how many tasks failed in it and are still
    // in the queue as failed (a failed task removed or downloaded again no
    // longer counts), and starts counting afresh.
    int endRun();

    // Removes a waiting or ended task; the downloading task stays. True when
    // a task went.
    bool remove(int id);
    // Removes every waiting task; their ids in key order.
    QVector<int> removeWaiting();

    int currentId() const { return m_current; }
    bool isRunning() const { return m_current != kNoTask; }
    // Null when no task has this id.
    const Task *task(int id) const;
    // The task of this project; null when none.
    const Task *findByName(const QString &name) const;
    int count() const { return int(m_tasks.size()); }
    int endedCount() const { return m_ended; }
    int waitingCount() const;
    // Largest plain id over all tasks; 0 when empty.
    int maxPlainId() const;
    // Every task id in key order.
    QVector<int> ids() const;

private:
    void insert(const Task &task);
    void erase(QMap<int, Task>::iterator it);

    QMap<int, Task> m_tasks;      // by key
    QHash<QString, int> m_byName; // project name -> key
    int m_current = kNoTask;
    int m_ended = 0;
    QSet<int> m_runFailed; // ended keys of the tasks that failed in this run
};
