/*
 * Keeps download tasks in one map keyed by id, with a name-to-id index beside it. Waiting and
 * downloading tasks keep plain ids below kFinishedOffset, and a task that ends is re-keyed by
 * DownloadTaskId::finished, so ended tasks sort after all others. add queues keys, startNext
 * starts the lowest waiting task, endCurrent moves it into the ended range, and endRun counts and
 * clears the run's failures. insert and erase keep the name index, the ended count and the failed
 * set in step with the map.
 */
#include "downloadqueue.h"

#include <iterator>

using namespace DownloadState;
using DownloadTaskId::kFinishedOffset;

namespace {
const QChar kKeySeparator = QLatin1Char('#');
}

bool DownloadQueue::parseKey(const QString &key, QString *path, QString *name)
{
    // A name or path that contains the separator gives more than two parts and is refused; empty
    // parts still parse.
    const QStringList parts = key.split(kKeySeparator, Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    *path = parts.at(0);
    *name = parts.at(1);
    return true;
}

QString DownloadQueue::makeKey(const QString &path, const QString &name)
{
    return path + kKeySeparator + name;
}

DownloadQueue::AddResult DownloadQueue::add(const QStringList &keys)
{
    AddResult result;
    // New ids follow the largest plain id still listed, ended tasks included: tasks 1 and 2
    // waiting and task 3 ended give base 3, so keys get 4, 5, and so on.
    const qint64 base = maxPlainId();
    for (int i = 0; i < keys.size(); ++i) {
        Task task;
        if (!parseKey(keys.at(i), &task.path, &task.name))
            continue;
        // i also counts refused keys, so a malformed key uses up an id; past kMaxPlainId the
        // remaining keys are dropped.
        const qint64 id = base + 1 + i;
        if (id > DownloadTaskId::kMaxPlainId)
            break;
        const auto existing = m_byName.constFind(task.name);
        // A task of the same name that is waiting or downloading keeps its place and the key is
        // skipped; an ended one is replaced, and its id is reported in removed.
        if (existing != m_byName.cend()) {
            result.merged = true;
            const auto old = m_tasks.find(existing.value());
            if (!hasEnded(old->state))
                continue;
            result.removed << old.key();
            erase(old);
        }
        task.id = int(id);
        insert(task);
        result.added << task.id;
    }
    return result;
}

int DownloadQueue::startNext()
{
    if (m_current != kNoTask)
        return kNoTask;
    // Waiting tasks hold the lowest keys (nothing runs), so the first key
    // tells at once.
    const auto first = m_tasks.begin();
    if (first == m_tasks.end() || DownloadTaskId::isFinished(first.key()))
        return kNoTask;
    Q_ASSERT(first->state == Waiting);
    first->state = Downloading;
    m_current = first.key();
    return m_current;
}

DownloadQueue::EndResult DownloadQueue::endCurrent(bool success)
{
    EndResult result;
    const auto it = m_tasks.find(m_current);
    if (it == m_tasks.end())
        return result;
    Task task = it.value();
    // Erasing and reinserting under the finished id moves the task into the ended range; insert
    // records the new id under the name.
    m_tasks.erase(it);
    m_current = kNoTask;
    result.id = task.id;
    task.id = DownloadTaskId::finished(task.id);
    task.state = success ? Finished : Failed;
    insert(task);
    ++m_ended;
    // Failures are kept under the ended id, so erase drops them when the task is removed before
    // endRun.
    if (task.state == Failed)
        m_runFailed.insert(task.id);
    result.endedId = task.id;
    result.name = task.name;
    result.state = task.state;
    return result;
}

int DownloadQueue::endRun()
{
    const int failed = int(m_runFailed.size());
    m_runFailed.clear();
    return failed;
}

bool DownloadQueue::remove(int id)
{
    const auto it = m_tasks.find(id);
    if (it == m_tasks.end() || it->state == Downloading)
        return false;
    erase(it);
    return true;
}

QVector<int> DownloadQueue::removeWaiting()
{
    QVector<int> removed;
    auto it = m_tasks.begin();
    // The walk stops at the first ended key; m_ended and m_runFailed need no update, since waiting
    // tasks are in neither.
    while (it != m_tasks.end() && !DownloadTaskId::isFinished(it.key())) {
        if (it->state == Waiting) {
            removed << it.key();
            m_byName.remove(it->name);
            it = m_tasks.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

const DownloadQueue::Task *DownloadQueue::task(int id) const
{
    const auto it = m_tasks.constFind(id);
    return it == m_tasks.cend() ? nullptr : &it.value();
}

const DownloadQueue::Task *DownloadQueue::findByName(const QString &name) const
{
    const auto it = m_byName.constFind(name);
    return it == m_byName.cend() ? nullptr : task(it.value());
}

int DownloadQueue::waitingCount() const
{
    // Every listed task is waiting, current or ended: 10 listed, 3 ended and one downloading leave
    // 6 waiting.
    return count() - m_ended - (m_current != kNoTask ? 1 : 0);
}

int DownloadQueue::maxPlainId() const
{
    int largest = 0;
    // The last key below the offset, and the last key of all when ended.
    const auto firstEnded = m_tasks.lowerBound(kFinishedOffset);
    if (firstEnded != m_tasks.cbegin())
        largest = std::prev(firstEnded).key();
    if (!m_tasks.isEmpty() && DownloadTaskId::isFinished(m_tasks.lastKey()))
        largest = qMax(largest, DownloadTaskId::plain(m_tasks.lastKey()));
    return largest;
}

QVector<int> DownloadQueue::ids() const
{
    QVector<int> keys;
    keys.reserve(count());
    for (auto it = m_tasks.cbegin(); it != m_tasks.cend(); ++it)
        keys << it.key();
    return keys;
}

void DownloadQueue::insert(const Task &task)
{
    m_tasks.insert(task.id, task);
    m_byName.insert(task.name, task.id);
}

void DownloadQueue::erase(QMap<int, Task>::iterator it)
{
    if (hasEnded(it->state))
        --m_ended;
    m_runFailed.remove(it.key());
    m_byName.remove(it->name);
    m_tasks.erase(it);
}
