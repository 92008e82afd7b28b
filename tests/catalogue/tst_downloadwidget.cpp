/*
 * Tests the download window from the outside by adding "project#name" keys, feeding the runner's
 * reports straight into its slot, pressing row buttons and answering every message box through a
 * test hook. Each test gets a new window from init(); signal spies record which task names were
 * started and which finished. tasks() reads the whole queue back as "id=name/state" text and
 * checks it against the list rows, so a single compare covers both. In the expected states, 0 is
 * waiting, 1 downloading, 2 finished and 3 failed; ended rows move to an id written "E<n>". The
 * next task starts from the event loop, so most tests call end(), which processes events after the
 * report.
 */
#include "appenvironment.h"
#include "downloadwidget.h"
#include "liststyle.h"
#include "netinfothread.h"
#include "qtlistwidget.h"
#include "qtlistwidgetitem.h"
#include "qtlistwidgetprivate.h"
#include "qtmessagebox.h"
#include "qtmessagetip.h"
#include "qttitlebar.h"
#include "reporesultstate.h"
#include "taskkeytext.h"
#include "urlcatcher.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Expected message texts are compared verbatim with the tip singleton and with the recorded boxes,
// so they must match the window's strings exactly.
const QString kAddedTip = QStringLiteral("已添加至下载列表！~");
const QString kMergedTip = QStringLiteral("已选择的部分项目来源相同，已合并下载任务!");
const QString kAllDoneTip = QStringLiteral("已全部下载完成！");
// Fills in the failure count. In endOfRunTip a run with three failures and one configuration error
// expects 4, so configuration errors are counted as failures.
QString someFailedTip(int failed) { return QStringLiteral("下载结束，%1 个任务下载失败！").arg(failed); }
const QString kConfirmTitle = QStringLiteral("请确认");
const QString kRunningNotice = QStringLiteral("当前正在下载无法中途取消!~");

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // The filter is installed at construction, so only paints that arrive after that point are
    // counted.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the paint reach the widget, so counting does not change what is
        // drawn.
        return false;
    }
};

} // namespace

// Each test starts from a fresh window and a fresh hook state, because init() and cleanup() run
// around every slot and every data row.
class TestDownloadWidget : public QObject
{
    Q_OBJECT
private:
    // One message box as the hook saw it. The type is kept as an int so it compares directly with
    // the QtMessageBox enumerators in data rows.
    struct Box
    {
        int type;
        QString title;
        QString text;
    };

    // Temporary root of the application environment; openFolder also builds its expected folders
    // under it.
    QTemporaryDir m_root;
    std::unique_ptr<DownloadWidget> m_window;
    std::unique_ptr<QSignalSpy> m_started;
    std::unique_ptr<QSignalSpy> m_finished;
    // Every box shown in the current test, in order, whether it is a question or only a notice.
    QVector<Box> m_boxes;
    // Whether the hook accepts or rejects the box; it is reset to accept in init().
    bool m_answer = true;
    // Runs inside a question's modal loop before it is answered.
    std::function<void()> m_whileAsked;

    DownloadWidget *window() const { return m_window.get(); }
    QtListWidget *list() const { return m_window->findChild<QtListWidget *>(); }
    // The children are looked up by object name on each call. A renamed child makes these return
    // null, and the test then crashes instead of failing a compare.
    QProgressBar *bar() const { return m_window->findChild<QProgressBar *>(QStringLiteral("downloadTotalProgress")); }
    QLabel *speed() const { return m_window->findChild<QLabel *>(QStringLiteral("downloadSpeed")); }
    QTextBrowser *logView() const { return m_window->findChild<QTextBrowser *>(QStringLiteral("downloadShell")); }
    NetInfoThread *sampler() const { return m_window->findChild<NetInfoThread *>(); }
    // The tip is a process-wide singleton, so this reads whatever text was shown last, possibly in
    // an earlier step of the same test.
    static QString tip() { return QtMessageTip::instance()->text(); }

    QStringList started() const { return column(*m_started); }
    QStringList finished() const { return column(*m_finished); }
    // Gives the first argument of each recorded emission, which the tests compare as the task
    // name.
    static QStringList column(const QSignalSpy &spy)
    {
        QStringList values;
        for (const QList<QVariant> &call : spy)
            values << call.constFirst().toString();
        return values;
    }

    // The queue in key order as "id=name/state" (ended ids "E<id>"), after
    // checking that every task has its row, in the same state.
    QString tasks() const
    {
        // A mismatch is returned as text rather than failing here, so QCOMPARE prints the
        // differing row beside the expected string.
        const DownloadQueue &queue = m_window->queue();
        if (list()->count() != queue.count())
            return QStringLiteral("rows %1 != tasks %2").arg(list()->count()).arg(queue.count());
        QStringList parts;
        // Waiting and downloading ids come before ended ones, as the expectations show, for
        // example "2=y/0 E1=x/2".
        const QVector<int> ids = queue.ids();
        for (int id : ids) {
            const DownloadQueue::Task *task = queue.task(id);
            const QtListWidgetItem *row = list()->item(id);
            // A row matches only if its state, its title (the project path) and its link (the task
            // name) all agree with the task.
            if (!row || row->state() != task->state || row->title() != task->path || row->link() != task->name)
                return QStringLiteral("row %1 differs").arg(id);
            // Task 3 named x while downloading gives "3=x/1"; task 1 after finishing gives
            // "E1=x/2". An empty queue yields an empty string.
            parts << QStringLiteral("%1=%2/%3").arg(taskKeyText(id), task->name).arg(task->state);
        }
        return parts.join(QLatin1Char(' '));
    }
    // Value over maximum, for example "1/3" when one of three tasks in the run has ended. The idle
    // window shows "0/1".
    QString barText() const { return QStringLiteral("%1/%2").arg(bar()->value()).arg(bar()->maximum()); }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const Box &box : m_boxes)
            texts << box.text;
        return texts;
    }

    // The runner's report for the running task; the next task starts from
    // the event loop.
    void report(const QString &text, int state) { m_window->SltDownloadInfo(text, state); }
    // The "end\n" line is the text that tests expect at the tail of ended logs. Without
    // processEvents the next waiting task would not have started yet.
    void end(int state)
    {
        report(QStringLiteral("end\n"), state);
        QCoreApplication::processEvents();
    }
    // Emits the button signal with the row directly and skips mouse hit-testing, so only the
    // window's handling of the button is exercised.
    void press(int type, int id) { emit list()->signalToolBtnClicked(type, list()->item(id)); }
    // A left press on the middle of a task row, as the user gives it.
    void pressRow(int id)
    {
        // Unlike press(), this goes through the private view's real mouse handling at the row's
        // centre.
        auto *view = list()->findChild<QtListWidgetPrivate *>();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, list()->item(id)->rowRect().center());
    }

private slots:
    void initTestCase()
    {
        // The environment is rooted in a "Korvan" folder inside the temporary directory, so
        // nothing outside it is touched.
        QVERIFY(m_root.isValid());
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("Korvan")));
        initAppEnvironment(m_root.filePath(QStringLiteral("Korvan")));
        // Registering the row pointer type lets signals that carry a row be queued or recorded by
        // a spy.
        qRegisterMetaType<QtListWidgetItem *>();
    }

    void init()
    {
        m_boxes.clear();
        m_answer = true;
        m_whileAsked = nullptr;
        // The hook runs where a box would be shown modally. It records the box and then answers
        // it, so no test blocks waiting for input.
        QtMessageBox::setTestHook([this](QtMessageBox *box) {
            m_boxes << Box{box->messageType(), box->title(), box->text()};
            if (m_whileAsked && box->messageType() == QtMessageBox::Question)
                std::exchange(m_whileAsked, nullptr)();
            if (m_answer)
                box->accept();
            else
                box->reject();
        });
        m_window = std::make_unique<DownloadWidget>();
        m_window->show();
        // The spies are created after show(), so they only see emissions caused by the test body.
        m_started = std::make_unique<QSignalSpy>(window(), &DownloadWidget::signalDownload);
        m_finished = std::make_unique<QSignalSpy>(window(), &DownloadWidget::signalDownloadFinished);
    }

    void cleanup()
    {
        // The spies are released before the window they watch, and the hook is removed last.
        m_started.reset();
        m_finished.reset();
        m_window.reset();
        QtMessageBox::setTestHook(nullptr);
    }

    void startsInIdleState()
    {
        // Checks the idle defaults: the bar at 0/1, a zero speed, a hidden log view and a stopped
        // sampler.
        QCOMPARE(window()->size(), QSize(DownloadWidget::kWidth, DownloadWidget::kHeight));
        QCOMPARE(barText(), QStringLiteral("0/1"));
        QCOMPARE(speed()->text(), QStringLiteral("0.000KB/S"));
        QVERIFY(logView()->isHidden());
        QVERIFY(!sampler()->isRunning());
        // Closing from the title bar is expected to hide the window, not destroy it.
        emit window()->findChild<QtTitleBar *>()->signalCloseWindow();
        QVERIFY(window()->isHidden());
    }

    void addingStartsTheFirstTask()
    {
        // "nohash" has no '#' and "a#b#c" has two, so neither becomes a task, yet each takes an
        // id: x gets 3 and y gets 4. Only x starts.
        window()->addDownloadTasks({QStringLiteral("nohash"), QStringLiteral("a#b#c"), QStringLiteral("board/sdk#x"),
                                    QStringLiteral("board/doc#y")});
        QCOMPARE(tasks(), QStringLiteral("3=x/1 4=y/0"));
        QCOMPARE(started(), QStringList{QStringLiteral("x")});
        QCOMPARE(tip(), kAddedTip);
        QCOMPARE(barText(), QStringLiteral("0/2"));
        QVERIFY(list()->item(3)->isLogVisible());
        QVERIFY(sampler()->isRunning());
        QVERIFY(window()->isDownloading());
    }

    void addingMergesProjects()
    {
        // x gets 1 and y gets 2.
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        // Downloading x and waiting y are not added again; z is new.
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y"), QStringLiteral("p#z")});
        // The repeated x and y take ids 3 and 4 without adding rows, so z gets 5, and the merge
        // tip replaces the added tip.
        QCOMPARE(tasks(), QStringLiteral("1=x/1 2=y/0 5=z/0"));
        QCOMPARE(tip(), kMergedTip);
        QCOMPARE(started(), QStringList{QStringLiteral("x")});
        QCOMPARE(barText(), QStringLiteral("0/3"));

        // An ended project is replaced by a new waiting row after the others.
        end(RepoResultFailure);
        // After x failed, the bar read 1/3. Adding x again removes E1 and appends 6=x/0, so the
        // ended count drops back: 0/3.
        window()->addDownloadTasks({QStringLiteral("p#x")});
        QCOMPARE(tasks(), QStringLiteral("2=y/1 5=z/0 6=x/0"));
        QCOMPARE(tip(), kMergedTip);
        QCOMPARE(barText(), QStringLiteral("0/3"));
    }

    // The bar shows new figures at once and is painted with the rest of the
    // window in the next pass of the event loop, however often they changed:
    // a repaint at once would paint the task list too, for every task.
    void totalBarIsPaintedWithTheRest()
    {
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y"), QStringLiteral("p#z")});
        // Waiting for exposure and flushing events first keeps the initial paints out of the
        // count.
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QCoreApplication::processEvents();
        PaintCounter painted(bar());
        // report() is used instead of end() so no event is processed before the counts are read.
        report(QStringLiteral("end\n"), RepoResultSuccess);
        QCOMPARE(barText(), QStringLiteral("1/3"));
        window()->addDownloadTasks({QStringLiteral("p#w")});
        QCOMPARE(barText(), QStringLiteral("1/4"));
        // Both new bar figures are already set, but nothing has been painted yet.
        QCOMPARE(painted.count, 0);
        QTRY_VERIFY(painted.count > 0);
    }

    void outputIsAppendedAndProgressRead()
    {
        window()->addDownloadTasks({QStringLiteral("p#x")});
        const QString start = QStringLiteral("开始下载：[x]\n");
        // Each '\r' overwrites the current line: only the 37% segment survives, ended by a
        // newline, and its "(37/100)" gives the row's progress.
        const QString chunk = QStringLiteral("Receiving objects:  12% (12/100)\rReceiving objects:  37% (37/100)\r");
        report(start, RepoResultOutput);
        report(chunk, RepoResultOutput);
        const QtListWidgetItem *row = list()->item(1);
        QCOMPARE(row->displayLog(), QStringLiteral("开始下载：[x]\nReceiving objects:  37% (37/100)\n"));
        QCOMPARE(row->progress(), qint64(37));
        QCOMPARE(row->progressMax(), qint64(100));
        // Plain output never emits the finished signal.
        QVERIFY(finished().isEmpty());

        report(QStringLiteral("资料已同步完成！ 总共用时 1.000 秒"), RepoResultSuccess);
        // A success moves the row to its ended id, so the old id names no row any more.
        row = list()->item(DownloadTaskId::finished(1));
        QVERIFY(row->displayLog().endsWith(QStringLiteral("总共用时 1.000 秒\n")));
        // The ended row's progress is reset to 0 of 0 and its inline log is closed.
        QCOMPARE(row->progress(), qint64(0));
        QCOMPARE(row->progressMax(), qint64(0));
        QVERIFY(!row->isLogVisible());
    }

    // A NUL byte of git's output, decoded by the runner as U+0000.
    void outputAfterANulIsKept()
    {
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        // QStringLiteral keeps the embedded NUL, so the text after it reaches the window.
        report(QStringLiteral("a\0b\r\nlater\r\n"), RepoResultOutput);
        end(RepoResultFailure);
        QtListWidgetItem *row = list()->item(DownloadTaskId::finished(1));
        // The NUL is shown as U+FFFD, "\r\n" becomes "\n", and the text after the NUL is not lost.
        QCOMPARE(row->displayLog(), QStringLiteral("a\uFFFDb\nlater\nend\n"));
        row->setLogVisible(true);
        // relayout() is what places and shows the log view over an ended row whose log was made
        // visible.
        list()->relayout();
        QVERIFY(logView()->isVisible());
        QCOMPARE(logView()->toPlainText(), QStringLiteral("a\uFFFDb\nlater\nend\n"));
    }

    void endingARowStartsTheNext_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("state");
        // Each runner result is mapped to the state the ended row must keep; a configuration error
        // counts as a failure.
        QTest::newRow("success") << int(RepoResultSuccess) << int(DownloadState::Finished);
        QTest::newRow("failure") << int(RepoResultFailure) << int(DownloadState::Failed);
        QTest::newRow("configuration error") << int(RepoResultConfigError) << int(DownloadState::Failed);
    }
    void endingARowStartsTheNext()
    {
        QFETCH(int, result);
        QFETCH(int, state);
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        // report() alone, without processing events, so the state between two tasks can be seen.
        report(QStringLiteral("end"), result);
        // The notice goes out after failures too, with the state already kept.
        QCOMPARE(finished(), QStringList{QStringLiteral("x")});
        // x has moved to E1, y is still waiting, and the bar counts the ended row: 1/2.
        QCOMPARE(tasks(), QStringLiteral("2=y/0 E1=x/%1").arg(state));
        QCOMPARE(barText(), QStringLiteral("1/2"));
        QCOMPARE(started().size(), 1); // the next one starts from the event loop
        QCoreApplication::processEvents();
        QCOMPARE(started(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(tasks(), QStringLiteral("2=y/1 E1=x/%1").arg(state));
    }

    void runnerFailingAtOnceDoesNotNest()
    {
        // The runner reports a configuration error from inside signalDownload,
        // as it does for an empty project name.
        constexpr int kTasks = 100;
        // depth rises above 1 only if the window started the next task from inside the previous
        // report.
        int depth = 0;
        int deepest = 0;
        connect(window(), &DownloadWidget::signalDownload, this, [&] {
            deepest = qMax(deepest, ++depth);
            report(QStringLiteral("当前资源配置错误，请重试！\n"), RepoResultConfigError);
            --depth;
        });
        QStringList keys;
        for (int i = 0; i < kTasks; ++i)
            keys << QStringLiteral("path#") + (i ? QString::number(i) : QString());
        window()->addDownloadTasks(keys);
        // The generous timeout covers 100 tasks, each started from its own pass of the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(finished().size(), kTasks, 30000);
        QCoreApplication::processEvents();
        QCOMPARE(deepest, 1);
        // Every started task got exactly one finished notice, in the same order.
        QCOMPARE(finished(), started());
        QCOMPARE(window()->queue().endedCount(), kTasks);
        // All 100 configuration errors count as failed tasks in the end-of-run tip.
        QCOMPARE(tip(), someFailedTip(kTasks));
        QVERIFY(!window()->isDownloading());
    }

    void endOfQueueStopsTheSampler()
    {
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        QVERIFY(sampler()->isRunning());
        // A rate sample is shown verbatim while the queue runs.
        emit sampler()->netspeedResult(QStringLiteral("1.00 KB/s"));
        QCOMPARE(speed()->text(), QStringLiteral("1.00 KB/s"));
        end(RepoResultSuccess);
        // The sampler keeps running while y is still to be downloaded.
        QVERIFY(sampler()->isRunning());
        end(RepoResultFailure);
        QVERIFY(!sampler()->isRunning());
        // When the queue empties, the speed label goes back to the idle text and the bar reads
        // 2/2.
        QCOMPARE(speed()->text(), QStringLiteral("0.000KB/S"));
        QCOMPARE(tip(), someFailedTip(1));
        QCOMPARE(barText(), QStringLiteral("2/2"));
        // A rate that was on its way when the sampler stopped is dropped.
        emit sampler()->netspeedResult(QStringLiteral("2.00 KB/s"));
        QCOMPARE(speed()->text(), QStringLiteral("0.000KB/S"));
        QCOMPARE(finished(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    }

    // The bar counts every ended row; the tip at the end of a run (from the
    // queue's last becoming idle) says whether a task of it failed.
    void endOfRunTip_data()
    {
        // Each entry is mapped in endOfRunTip: "ok" to success, "fail" to failure and anything
        // else to a configuration error.
        QTest::addColumn<QStringList>("results"); // per task: ok, fail, config
        QTest::addColumn<QString>("tip");
        QTest::newRow("every task fails") << QStringList{"fail", "config", "fail", "fail"} << someFailedTip(4);
        QTest::newRow("some fail") << QStringList{"ok", "fail", "ok"} << someFailedTip(1);
        QTest::newRow("none fails") << QStringList{"ok", "ok"} << kAllDoneTip;
    }
    void endOfRunTip()
    {
        QFETCH(QStringList, results);
        QFETCH(QString, tip);
        QStringList keys;
        for (int i = 0; i < results.size(); ++i)
            keys << QStringLiteral("p#t%1").arg(i);
        window()->addDownloadTasks(keys);
        for (const QString &result : results) {
            // The queue must not go idle before its last task ends.
            QVERIFY(window()->isDownloading());
            end(result == QLatin1String("ok") ? RepoResultSuccess
                : result == QLatin1String("fail") ? RepoResultFailure : RepoResultConfigError);
        }
        QVERIFY(!window()->isDownloading());
        // Every ended row counts, so the bar reads n/n whatever the results were.
        QCOMPARE(barText(), QStringLiteral("%1/%1").arg(results.size()));
        QCOMPARE(TestDownloadWidget::tip(), tip);

        // The next run counts its own tasks only; the old failed rows stay.
        window()->addDownloadTasks({QStringLiteral("p#next")});
        end(RepoResultSuccess);
        QCOMPARE(TestDownloadWidget::tip(), kAllDoneTip);
        // Adding nothing new ends an empty run.
        window()->addDownloadTasks({QStringLiteral("nohash")});
        QCOMPARE(TestDownloadWidget::tip(), kAllDoneTip);
    }

    void failedTaskDownloadedAgainEndsTheRunWell()
    {
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        // x fails and becomes E1, and y starts.
        end(RepoResultFailure);
        // The retry is confirmed by the default answer. x gets the new id 3 and waits behind the
        // running y.
        press(ListItemButtonType::DownloadAgain, DownloadTaskId::finished(1));
        end(RepoResultSuccess);
        end(RepoResultSuccess);
        // Both y (E2) and the retried x (E3) finish, so no failure is left in the run and the tip
        // is the all-done one.
        QCOMPARE(tasks(), QStringLiteral("E2=y/2 E3=x/2"));
        QCOMPARE(tip(), kAllDoneTip);
    }

    void addingNothingNewEndsTheQueueAgain()
    {
        window()->addDownloadTasks({QStringLiteral("p#x")});
        end(RepoResultSuccess);
        window()->addDownloadTasks({QStringLiteral("nohash")});
        QCOMPARE(tip(), kAllDoneTip);
        // Nothing new was started by the empty add.
        QCOMPARE(started().size(), 1);
    }

    void cancelAll_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("bar");
        // Confirming removes only the waiting z and w. The downloading y and the ended x stay, and
        // the bar maximum shrinks from 4 to 2.
        QTest::newRow("confirmed") << true << "2=y/1 E1=x/2" << "1/2";
        QTest::newRow("cancelled") << false << "2=y/1 3=z/0 4=w/0 E1=x/2" << "1/4";
    }
    void cancelAll()
    {
        QFETCH(bool, answer);
        QFETCH(QString, after);
        QFETCH(QString, bar);
        window()->addDownloadTasks(
            {QStringLiteral("p#x"), QStringLiteral("p#y"), QStringLiteral("p#z"), QStringLiteral("p#w")});
        end(RepoResultSuccess);
        m_answer = answer;
        window()->SltBtnCancelAllClicked();
        // Exactly one question is asked, whatever the answer.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.constFirst().type, int(QtMessageBox::Question));
        QCOMPARE(m_boxes.constFirst().title, kConfirmTitle);
        QCOMPARE(m_boxes.constFirst().text, QStringLiteral("是否取消全部资源下载？"));
        QCOMPARE(tasks(), after);
        QCOMPARE(barText(), bar);
    }

    void cancelAllOnAnEmptyListAsksNothing()
    {
        // Nothing is waiting or running, so the hook must see no box at all.
        window()->SltBtnCancelAllClicked();
        QVERIFY(m_boxes.isEmpty());
    }

    void deleteButton_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("boxType");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("bar");

        const QString all = QStringLiteral("2=y/1 3=z/0 E1=x/2");
        const int question = QtMessageBox::Question;
        // A downloading row cannot be removed: the user only gets an information notice, and
        // nothing changes.
        QTest::newRow("downloading: only a notice")
            << "2" << true << int(QtMessageBox::Information) << "提示" << kRunningNotice << all << "1/3";
        QTest::newRow("waiting, confirmed") << "3" << true << question << kConfirmTitle << "是否取消本资源下载？"
                                            << "2=y/1 E1=x/2" << "1/2";
        QTest::newRow("waiting, cancelled")
            << "3" << false << question << kConfirmTitle << "是否取消本资源下载？" << all << "1/3";
        // Removing the ended x also lowers the ended count, so the bar drops from 1/3 to 0/2.
        QTest::newRow("ended, confirmed")
            << "E1" << true << question << kConfirmTitle << "是否删除本次下载记录？" << "2=y/1 3=z/0" << "0/2";
        QTest::newRow("ended, cancelled")
            << "E1" << false << question << kConfirmTitle << "是否删除本次下载记录？" << all << "1/3";
    }
    void deleteButton()
    {
        QFETCH(QString, row);
        QFETCH(bool, answer);
        QFETCH(int, boxType);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxText);
        QFETCH(QString, after);
        QFETCH(QString, bar);
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y"), QStringLiteral("p#z")});
        // After this, x has ended as E1, y is downloading and z is waiting, matching the "all"
        // string.
        end(RepoResultSuccess);
        m_answer = answer;
        // Data rows name the row as key text, such as "E1", and taskKeyFromText turns it back into
        // an id.
        press(ListItemButtonType::Delete, taskKeyFromText(row));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.constFirst().type, boxType);
        QCOMPARE(m_boxes.constFirst().title, boxTitle);
        QCOMPARE(m_boxes.constFirst().text, boxText);
        QCOMPARE(tasks(), after);
        QCOMPARE(barText(), bar);
    }

    void deletingTheLastRowHidesTheLog()
    {
        window()->addDownloadTasks({QStringLiteral("p#x")});
        end(RepoResultFailure);
        const int id = DownloadTaskId::finished(1);
        // The log is opened directly and placed by relayout(), just as a row press would do.
        list()->item(id)->setLogVisible(true);
        list()->relayout();
        QVERIFY(logView()->isVisible());
        press(ListItemButtonType::Delete, id);
        // tasks() is empty once the only row is gone.
        QCOMPARE(tasks(), QString());
        QVERIFY(logView()->isHidden());
        QCOMPARE(barText(), QStringLiteral("1/1")); // the last queue's numbers stay
    }

    void deleteWhileTheRunningTaskEnds()
    {
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        // While the question about waiting y is open, x ends and y starts.
        m_whileAsked = [this] { end(RepoResultSuccess); };
        press(ListItemButtonType::Delete, 2);
        // After the question is accepted, the window finds that y is now running and shows the
        // notice instead of removing it.
        QCOMPARE(boxTexts(), (QStringList{QStringLiteral("是否取消本资源下载？"), kRunningNotice}));
        // y survives as the downloading task.
        QCOMPARE(tasks(), QStringLiteral("2=y/1 E1=x/2"));
        QCOMPARE(started(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    }

    void deleteOfATaskThatEndsWhileAsked()
    {
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        // y starts and ends under a new id while the question is open: the
        // old id names no row any more, and nothing else is removed.
        m_whileAsked = [this] {
            // The first end finishes x; the second fails y, which has already started and now
            // becomes E2.
            end(RepoResultSuccess);
            end(RepoResultFailure);
        };
        press(ListItemButtonType::Delete, 2);
        // The accepted delete for id 2 matches no row, so both ended records stay.
        QCOMPARE(tasks(), QStringLiteral("E1=x/2 E2=y/3"));
        QCOMPARE(barText(), QStringLiteral("2/2"));
    }

    void finishedNoticeMayChangeTheList()
    {
        // A receiver that runs events and removes the row that just ended,
        // then adds more work, while the window is between two tasks.
        connect(window(), &DownloadWidget::signalDownloadFinished, this, [this](const QString &name) {
            // Running events here lets the queued start of y happen inside the notice.
            QCoreApplication::processEvents();
            if (name == QLatin1String("x")) {
                // Removing E1 and adding w happen while the notice for x is still being delivered.
                press(ListItemButtonType::Delete, DownloadTaskId::finished(1));
                window()->addDownloadTasks({QStringLiteral("p#w")});
            }
        });
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        end(RepoResultSuccess);
        // E1 is gone, y is downloading and w gets id 3.
        QCOMPARE(tasks(), QStringLiteral("2=y/1 3=w/0"));
        // The three ends in this test finish x, then y, then w.
        end(RepoResultSuccess);
        end(RepoResultSuccess);
        QCOMPARE(started(), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w")}));
        QCOMPARE(finished(), started());
        // Only the two later tasks remain, both finished.
        QCOMPARE(tasks(), QStringLiteral("E2=y/2 E3=w/2"));
    }

    void downloadAgain_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("after");
        // Confirming replaces E1 with a new waiting row 3 for x; cancelling leaves the failed
        // record as it was.
        QTest::newRow("confirmed") << true << "2=y/1 3=x/0";
        QTest::newRow("cancelled") << false << "2=y/1 E1=x/3";
    }
    void downloadAgain()
    {
        QFETCH(bool, answer);
        QFETCH(QString, after);
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        // x fails as E1 while y starts.
        end(RepoResultFailure);
        m_answer = answer;
        press(ListItemButtonType::DownloadAgain, DownloadTaskId::finished(1));
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("是否重新下载当前资源?")});
        QCOMPARE(tasks(), after);
        // The added tip is only expected when the retry was confirmed.
        if (answer)
            QCOMPARE(tip(), kAddedTip);
    }

    void openFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("desktopOpens"); // else the offscreen desktop refuses every folder
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("failureTip");
        const QString inside = QStringLiteral("board/sdk");
        // The columns are: path, runner result, whether the folder exists, whether the desktop
        // accepts file URLs, whether the folder is expected to be opened, and whether the failure
        // tip is expected.
        QTest::newRow("finished with its folder") << inside << int(RepoResultSuccess) << true << true << true << false;
        QTest::newRow("finished, folder missing") << inside << int(RepoResultSuccess) << false << true << false << true;
        QTest::newRow("finished, the desktop cannot open it")
            << inside << int(RepoResultSuccess) << true << false << false << true;
        // A failed task opens nothing and shows no failure tip either.
        QTest::newRow("failed: nothing") << inside << int(RepoResultFailure) << true << true << false << false;
        // "board/../elsewhere" is cleaned to a folder that really exists, yet it must still be
        // refused.
        QTest::newRow("a path with \"..\" in it is not opened")
            << QStringLiteral("board/../elsewhere") << int(RepoResultSuccess) << true << true << false << true;
    }
    void openFolder()
    {
        QFETCH(QString, path);
        QFETCH(int, result);
        QFETCH(bool, folderExists);
        QFETCH(bool, desktopOpens);
        QFETCH(bool, opened);
        QFETCH(bool, failureTip);
        // The expected folder is the task path under the temporary root, cleaned, as the URL is
        // compared against it.
        const QString folder = QDir::cleanPath(m_root.filePath(path));
        // Any folder left over from an earlier data row is removed before it is recreated on
        // demand.
        QDir(folder).removeRecursively();
        if (folderExists)
            QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<UrlCatcher> catcher;
        // The catcher is only made when the desktop should accept file URLs; otherwise none is
        // installed.
        if (desktopOpens)
            catcher = std::make_unique<UrlCatcher>(QStringList{QStringLiteral("file")});
        window()->addDownloadTasks({path + QStringLiteral("#x")});
        end(result);
        press(ListItemButtonType::OpenFolder, DownloadTaskId::finished(1));
        if (catcher)
            QCOMPARE(catcher->urls, opened ? QList<QUrl>{QUrl::fromLocalFile(folder)} : QList<QUrl>());
        // Compared as a boolean, so cases that expect no failure tip pass whatever other tip is
        // showing.
        QCOMPARE(tip() == QStringLiteral("打开路径失败！~"), failureTip);
    }

    void logViewShowsAnEndedTaskAsPlainText()
    {
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y")});
        // Markup in the output is used to check that the view shows it literally, not rendered as
        // HTML.
        report(QStringLiteral("<b>not bold</b>\r\n<a href=\"https://example.invalid\">x</a>\r\n"), RepoResultOutput);
        end(RepoResultSuccess);
        QVERIFY(logView()->isHidden()); // y downloads: the list paints its output itself
        QtListWidgetItem *row = list()->item(DownloadTaskId::finished(1));
        row->setLogVisible(true); // as a press on the row does
        list()->relayout();
        QVERIFY(logView()->isVisible());
        // The view lies exactly over the row's log area.
        QCOMPARE(logView()->geometry(), row->logRect());
        // "\r\n" is shown as "\n", and the tags stay as typed text.
        QVERIFY(logView()->toPlainText().startsWith(
            QStringLiteral("<b>not bold</b>\n<a href=\"https://example.invalid\">x</a>\n")));

        row->setLogVisible(false);
        list()->relayout();
        // After the log was closed, the click notice must hide the view.
        emit list()->signalItemClicked(row); // a press that closed it
        QVERIFY(logView()->isHidden());
    }

    // A finished task's log is opened by a press; the next press decides
    // whether the log view stays, moves or goes.
    void logViewFollowsPresses_data()
    {
        QTest::addColumn<bool>("queueIdle");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("shownOver"); // "" when the view is hidden
        // Each row gives whether the queue has emptied, which row is pressed second, and over
        // which ended row the view should then lie.
        QTest::newRow("the downloading task") << false << "2" << "";
        QTest::newRow("a waiting task") << false << "3" << "";
        QTest::newRow("the same finished task closes it") << false << "E1" << "";
        QTest::newRow("idle queue: the same finished task") << true << "E1" << "";
        // Only a different ended row, pressed while the queue is idle, moves the view instead of
        // hiding it.
        QTest::newRow("idle queue: another finished task") << true << "E2" << "E2";
    }
    void logViewFollowsPresses()
    {
        QFETCH(bool, queueIdle);
        QFETCH(QString, second);
        QFETCH(QString, shownOver);
        window()->addDownloadTasks({QStringLiteral("p#x"), QStringLiteral("p#y"), QStringLiteral("p#z")});
        report(QStringLiteral("output of x\r\n"), RepoResultOutput);
        end(RepoResultSuccess);
        // y's output is pending while y downloads; in the idle rows y then fails and z succeeds.
        report(QStringLiteral("output of y\r\n"), RepoResultOutput);
        if (queueIdle) {
            end(RepoResultFailure);
            end(RepoResultSuccess);
            QVERIFY(!window()->isDownloading());
        }
        const int first = DownloadTaskId::finished(1);
        // Presses E1 through real mouse handling.
        pressRow(first);
        QVERIFY(logView()->isVisible());
        QCOMPARE(logView()->geometry(), list()->item(first)->logRect());
        // The view shows x's output followed by the end marker.
        QCOMPARE(logView()->toPlainText(), QStringLiteral("output of x\nend\n"));

        pressRow(taskKeyFromText(second));
        if (shownOver.isEmpty()) {
            QVERIFY(logView()->isHidden());
            return;
        }
        const QtListWidgetItem *row = list()->item(taskKeyFromText(shownOver));
        QVERIFY(logView()->isVisible());
        QCOMPARE(logView()->geometry(), row->logRect());
        // The view has moved to the other ended row: it shows that row's log, and the first row's
        // log is closed.
        QCOMPARE(logView()->toPlainText(), row->displayLog());
        QVERIFY(!list()->item(first)->isLogVisible());
    }

    void destroyingWhileRunningStopsTheSampler()
    {
        window()->addDownloadTasks({QStringLiteral("p#x")});
        // The sampler thread is still running when the window is destroyed.
        QVERIFY(sampler()->isRunning());
        m_started.reset();
        m_finished.reset();
        // The test passes only if destroying the window stops the sampler before the thread object
        // goes.
        m_window.reset(); // QThread aborts the process if its thread still runs
    }
};

// QTEST_MAIN provides the application object the widgets need, and the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestDownloadWidget)
#include "tst_downloadwidget.moc"
