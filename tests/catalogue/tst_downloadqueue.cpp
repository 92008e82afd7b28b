/*
 * Tests DownloadQueue and DownloadTaskId by driving a queue through scripted steps. applySteps
 * turns a string such as "add a#x b#y; start; ok" into calls on the queue. After every step it
 * checks the invariants that must hold whatever happened, and it stops at the first failure. The
 * describe helpers turn the queue and the last AddResult into short strings, so each row states
 * the expected end. Tasks keep a plain id while waiting or running and get a finished key once
 * ended, written "E<id>". The last tests check that this mapping reverses exactly beyond 16 bits.
 */
#include "downloadqueue.h"
#include "taskkeytext.h"

#include <QtTest>

namespace {

// The queue in key order as "id=name/state", ended ids written "E<id>".
QString describe(const DownloadQueue &queue)
{
    QStringList tasks;
    const QVector<int> ids = queue.ids();
    for (int id : ids) {
        const DownloadQueue::Task *task = queue.task(id);
        // The state prints as its number; the rows show 0 while waiting, 1 while downloading, 2
        // when finished and 3 when failed.
        tasks << QStringLiteral("%1=%2/%3").arg(taskKeyText(id), task->name).arg(task->state);
    }
    return tasks.join(QLatin1Char(' '));
}

// Empty lists are left out, so an add that only merged reads "merged" and one that changed nothing
// reads "".
QString describe(const DownloadQueue::AddResult &result)
{
    QStringList parts;
    if (!result.added.isEmpty()) {
        parts << QStringLiteral("added");
        for (int id : result.added)
            parts << taskKeyText(id);
    }
    if (!result.removed.isEmpty()) {
        parts << QStringLiteral("removed");
        for (int id : result.removed)
            parts << taskKeyText(id);
    }
    if (result.merged)
        parts << QStringLiteral("merged");
    return parts.join(QLatin1Char(' '));
}

// What must hold after every step, whatever the steps were.
void checkInvariants(const DownloadQueue &queue)
{
    const QVector<int> ids = queue.ids();
    QCOMPARE(queue.count(), ids.size());
    int ended = 0;
    int downloading = 0;
    for (int id : ids) {
        const DownloadQueue::Task *task = queue.task(id);
        QCOMPARE(task->id, id);
        // An id is a finished key exactly when its task has ended, so ending a task must change
        // its key and not only its state.
        QCOMPARE(DownloadTaskId::isFinished(id), DownloadState::hasEnded(task->state));
        QCOMPARE(queue.findByName(task->name), task); // one task per project
        ended += DownloadState::hasEnded(task->state) ? 1 : 0;
        downloading += task->state == DownloadState::Downloading ? 1 : 0;
    }
    QCOMPARE(queue.endedCount(), ended);
    // Waiting is counted as everything neither ended nor downloading, so these counts hold only
    // while tasks are in those three kinds of state.
    QCOMPARE(queue.waitingCount(), ids.size() - ended - downloading);
    // Comparing with downloading == 1 also fails when two tasks are downloading at once.
    QCOMPARE(queue.isRunning(), downloading == 1);
    if (queue.isRunning())
        QCOMPARE(queue.currentId(), ids.constFirst()); // the running task is always first
}

// Runs steps separated by ";" on the queue: "add KEY...", "start", "ok"
// and "fail" (the running task ends), "remove ID", "cancel" (every waiting
// task goes), "run" (the run ends; its failure count goes to runs). The
// invariants are checked after each step.
void applySteps(DownloadQueue &q, const QString &steps, QString *added, QStringList *runs)
{
    const QStringList list = steps.split(QLatin1Char(';'));
    for (const QString &step : list) {
        // Empty parts are dropped, so the blank after each ";" in the step strings does no harm.
        QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.takeFirst();
        if (verb == QLatin1String("add")) {
            *added = describe(q.add(words));
        } else if (verb == QLatin1String("start")) {
            const int before = q.currentId();
            const int id = q.startNext();
            // startNext gives kNoTask when it starts nothing; the current task must then stay as
            // it was, whether one is running or not.
            QCOMPARE(q.currentId(), id == DownloadQueue::kNoTask ? before : id);
        } else if (verb == QLatin1String("ok") || verb == QLatin1String("fail")) {
            const int running = q.currentId();
            // Ending with nothing running must report kNoTask. Otherwise the result must give the
            // new finished key, Finished or Failed, and the name stored under that key.
            const DownloadQueue::EndResult end = q.endCurrent(verb == QLatin1String("ok"));
            QCOMPARE(end.id, running);
            if (running != DownloadQueue::kNoTask) {
                QCOMPARE(end.endedId, DownloadTaskId::finished(running));
                QCOMPARE(end.state, verb == QLatin1String("ok") ? int(DownloadState::Finished)
                                                                : int(DownloadState::Failed));
                QCOMPARE(q.task(end.endedId)->name, end.name);
            }
        } else if (verb == QLatin1String("remove")) {
            // Ids written as "E1" are turned back into the finished key, so ended tasks can be
            // removed by name in the rows.
            q.remove(taskKeyFromText(words.constFirst()));
        } else if (verb == QLatin1String("cancel")) {
            q.removeWaiting();
        } else if (verb == QLatin1String("run")) {
            *runs << QString::number(q.endRun());
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        checkInvariants(q);
        // A failing QCOMPARE returns only from checkInvariants, so the failure is checked here to
        // stop before later steps run on a broken queue.
        if (QTest::currentTestFailed())
            return;
    }
}

} // namespace

class TestDownloadQueue : public QObject
{
    Q_OBJECT
private slots:
    void parseKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");

        QTest::newRow("path and name") << "board/sdk#astrel/board-sdk" << true << "board/sdk" << "astrel/board-sdk";
        QTest::newRow("no separator") << "board/sdk" << false << "" << "";
        QTest::newRow("two separators") << "a#b#c" << false << "" << "";
        QTest::newRow("empty key") << "" << false << "" << "";
        QTest::newRow("empty name is kept") << "board/sdk#" << true << "board/sdk" << "";
        QTest::newRow("empty path is kept") << "#astrel/sdk" << true << "" << "astrel/sdk";
        QTest::newRow("spaces belong to the parts") << " a b # c " << true << " a b " << " c ";
    }
    void parseKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QString gotPath;
        QString gotName;
        QCOMPARE(DownloadQueue::parseKey(key, &gotPath, &gotName), valid);
        if (valid) {
            QCOMPARE(gotPath, path);
            QCOMPARE(gotName, name);
            // makeKey must rebuild the very same key, so parsing has to keep spaces and empty
            // parts unchanged.
            QCOMPARE(DownloadQueue::makeKey(gotPath, gotName), key);
        }
    }

    // Each row runs steps (see applySteps); then the queue and the last
    // add's result are compared.
    void steps_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("lastAdd");

        QTest::newRow("new keys wait in the order given")
            << "add a#x b#y c#z" << "1=x/0 2=y/0 3=z/0" << "added 1 2 3";
        // Ids follow the position in the request: nohash would be 1 and a#b#c 2, so path#name gets
        // 3.
        QTest::newRow("bad keys are skipped but keep their position")
            << "add nohash a#b#c path#name" << "3=name/0" << "added 3";
        QTest::newRow("an empty project name is a task") << "add path#" << "1=/0" << "added 1";
        // b#x matches waiting task x by name even though its path differs; it uses up id 2 but
        // adds nothing, so c#y is 3.
        QTest::newRow("a waiting project is merged")
            << "add a#x; add b#x c#y" << "1=x/0 3=y/0" << "added 3 merged";
        QTest::newRow("the same project twice in one request")
            << "add a#x b#x" << "1=x/0" << "added 1 merged";
        QTest::newRow("names are compared case-sensitively")
            << "add a#x b#X" << "1=x/0 2=X/0" << "added 1 2";
        // The second add neither adds nor removes anything, so its result reads only "merged".
        QTest::newRow("a downloading project is merged and left running")
            << "add a#x; start; add a#x" << "1=x/1" << "merged";
        // Ended task E1 is dropped and x waits again as 3, behind y; one result reports the new
        // id, the removed key and the merge.
        QTest::newRow("a finished project is replaced by a new waiting task")
            << "add a#x b#y; start; ok; add a#x" << "2=y/0 3=x/0" << "added 3 removed E1 merged";
        QTest::newRow("a failed project is replaced by a new waiting task")
            << "add a#x b#y; start; fail; add a#x" << "2=y/0 3=x/0" << "added 3 removed E1 merged";
        // New ids count on past the ended task's plain id, giving 2 and 3, not 1.
        QTest::newRow("ids go on after an ended task")
            << "add a#x; start; ok; add b#y c#z" << "2=y/0 3=z/0 E1=x/2" << "added 2 3";
        // The bad key is skipped and a#x merges into waiting task 1, so no id appears under
        // "added".
        QTest::newRow("every key skipped") << "add a#x; add nohash a#x" << "1=x/0" << "merged";
        QTest::newRow("start takes the first waiting task") << "add a#x b#y; start" << "1=x/1 2=y/0" << "added 1 2";
        QTest::newRow("start while a task runs does nothing")
            << "add a#x b#y; start; start" << "1=x/1 2=y/0" << "added 1 2";
        QTest::newRow("start with nothing waiting does nothing")
            << "add a#x; start; ok; start" << "E1=x/2" << "added 1";
        // Ended tasks are listed after the waiting ones and in the order they ended, E1 before E2.
        QTest::newRow("ended tasks follow in the order they ended")
            << "add a#x b#y c#z; start; ok; start; fail" << "3=z/0 E1=x/2 E2=y/3" << "added 1 2 3";
        QTest::newRow("an end with nothing running changes nothing") << "add a#x; ok; fail" << "1=x/0" << "added 1";
        QTest::newRow("a waiting task is removed") << "add a#x b#y; remove 2" << "1=x/0" << "added 1 2";
        QTest::newRow("the downloading task is not removed") << "add a#x; start; remove 1" << "1=x/1" << "added 1";
        // With its only task removed the queue describes as "".
        QTest::newRow("an ended task is removed") << "add a#x; start; ok; remove E1" << "" << "added 1";
        QTest::newRow("an unknown id removes nothing") << "add a#x; remove 7" << "1=x/0" << "added 1";
        QTest::newRow("cancel keeps the running and the ended tasks")
            << "add a#x b#y c#z d#w; start; ok; start; cancel" << "2=y/1 E1=x/2" << "added 1 2 3 4";
        // The queue is empty after the removal, so id 1 is handed out again; in the row where E1
        // has ended, 1 stays taken.
        QTest::newRow("a removed project comes back as new")
            << "add a#x; remove 1; add a#x" << "1=x/0" << "added 1";
        QTest::newRow("download again after a failure")
            << "add a#x b#y; start; fail; remove E1; add a#x" << "2=y/0 3=x/0" << "added 3";
    }
    void steps()
    {
        QFETCH(QString, steps);
        QFETCH(QString, queue);
        QFETCH(QString, lastAdd);

        DownloadQueue q;
        QString added;
        QStringList runs;
        applySteps(q, steps, &added, &runs);
        QCOMPARE(describe(q), queue);
        QCOMPARE(added, lastAdd);
    }

    // "run" ends a run (the queue became idle) and notes how many of its
    // tasks failed; the counts of all runs are compared.
    void failuresOfARun_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("failed");

        QTest::newRow("every task fails") << "add a#x b#y; start; fail; start; fail; run" << "2";
        QTest::newRow("some fail") << "add a#x b#y c#z; start; ok; start; fail; start; ok; run" << "1";
        QTest::newRow("none fails") << "add a#x b#y; start; ok; start; ok; run" << "0";
        // A run in which nothing started counts 0, and an add of bad keys alone starts nothing.
        QTest::newRow("nothing was downloaded") << "run; add nohash; run" << "0 0";
        QTest::newRow("the next run counts afresh")
            << "add a#x; start; fail; run; add b#y; start; ok; run" << "1 0";
        QTest::newRow("tasks added while running belong to the run")
            << "add a#x; start; fail; add b#y; start; fail; run" << "2";
        // Removing the failed record and then finishing x again leaves 0 failures for the run.
        QTest::newRow("downloaded again and finished: no longer failed")
            << "add a#x b#y; start; fail; remove E1; add a#x; start; ok; start; ok; run" << "0";
        QTest::newRow("added again and finished: no longer failed")
            << "add a#x b#y; start; fail; add a#x; start; ok; start; ok; run" << "0";
        // x fails twice in one run but counts once, as one project.
        QTest::newRow("added again and failed again: counted once")
            << "add a#x; start; fail; add a#x; start; fail; run" << "1";
        // Deleting the failed record before the run ends takes its failure out of the count.
        QTest::newRow("a failed record deleted before the end")
            << "add a#x b#y; start; fail; remove E1; start; ok; run" << "0";
        // cancel removes only z; x's earlier failure still counts, and y, which was running, ends
        // ok.
        QTest::newRow("cancel keeps the failures")
            << "add a#x b#y c#z; start; fail; start; cancel; ok; run" << "1";
    }
    void failuresOfARun()
    {
        QFETCH(QString, steps);
        QFETCH(QString, failed);
        DownloadQueue q;
        QString added;
        QStringList runs;
        applySteps(q, steps, &added, &runs);
        QCOMPARE(runs.join(QLatin1Char(' ')), failed);
    }

    void endedIdsTurnBackExactly_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("first") << 1;
        QTest::newRow("last with 16 bits") << 65535;
        // Kept to 16 bits, 65536 and 65537 would read back as 0 and 1.
        QTest::newRow("past 16 bits") << 65536;
        QTest::newRow("past 16 bits, low bits 1") << 65537;
        QTest::newRow("largest") << DownloadTaskId::kMaxPlainId;
    }
    void endedIdsTurnBackExactly()
    {
        QFETCH(int, id);
        const int key = DownloadTaskId::finished(id);
        // A finished key must stay positive even for kMaxPlainId.
        QVERIFY(key > 0);
        QVERIFY(DownloadTaskId::isFinished(key));
        QVERIFY(!DownloadTaskId::isFinished(id));
        QCOMPARE(DownloadTaskId::plain(key), id);
        // plain leaves a plain id unchanged, so it can be applied to any key.
        QCOMPARE(DownloadTaskId::plain(id), id);
    }

    void idsPast65535NeverCollide()
    {
        // Task 65537 ends; with only the low 16 bits read back it would pass
        // for task 1, and the next task would be given an id already used.
        constexpr int kTasks = 65537;
        DownloadQueue q;
        QStringList keys;
        for (int i = 0; i < kTasks; ++i)
            keys << QStringLiteral("p#n%1").arg(i);
        QCOMPARE(q.add(keys).added.size(), kTasks);
        // Removing ids 1 to 65536 leaves 65537 first, so it starts without 65536 downloads having
        // to end first.
        for (int id = 1; id < kTasks; ++id)
            QVERIFY(q.remove(id));
        QCOMPARE(q.startNext(), kTasks);
        QCOMPARE(q.endCurrent(true).endedId, DownloadTaskId::finished(kTasks));
        // maxPlainId still counts the ended task, through its plain id.
        QCOMPARE(q.maxPlainId(), kTasks);
        // New ids go on from the ended task's plain id, giving 65538 and 65539.
        QCOMPARE(q.add({QStringLiteral("p#late"), QStringLiteral("p#later")}).added,
                 (QVector<int>{kTasks + 1, kTasks + 2}));
        QCOMPARE(q.startNext(), kTasks + 1);
        checkInvariants(q);
    }
};

// No application object is created; the queue is tested on its own.
QTEST_APPLESS_MAIN(TestDownloadQueue)
#include "tst_downloadqueue.moc"
