#pragma once

#include "netcountersource.h"
#include "netrate.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

// Measures how fast the machine receives from the network while downloads
// run: once a period (1000 ms) it reads the receive counters of every
// interface and, from the second reading of a run on, reports the bytes
// received since the reading before, per second, as netspeedResult
// ("80.00 KB/s"). The first reading of each run only sets the starting point.
// A reading that fails reports nothing, and the next one starts afresh; a
// source that cannot be read at the start of a run ends the run at once.
//
// Control from the owner's (GUI) thread only: startSampling() and stop().
// stop() wakes the sampler at once, so it returns within one reading, not
// after the rest of the period.
class NetInfoThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int kDefaultPeriodMs = 1000;

    explicit NetInfoThread(QObject *parent = nullptr);
    // Stops the sampler as stop() does; its thread has ended when the object goes.
    ~NetInfoThread() override;

    // Where the counters come from; /proc/net/dev unless replaced. Call while
    // stopped; a null source is ignored.
    void setCounterSource(std::unique_ptr<NetCounterSource> source);
    // The time between two readings. Call while stopped. The reported rate is
    // always per second.
    void setPeriod(int milliseconds);
    int period() const { return m_periodMs; }
    // Whether loopback traffic counts; the deployment's CountLoopbackTraffic
    // unless set. Call while stopped.
    void setLoopback(NetRate::Loopback loopback);
    NetRate::Loopback loopback() const { return m_loopback; }

    // Starts a run with the caller's priority unless one is going.
    void startSampling();
    // Ends the run and waits for the thread. Nothing is emitted once the
    // request is made; a text emitted just before may still be on its way to
    // a queued receiver.
    void stop();

signals:
    // From the sampler's thread: queued to receivers on other threads.
    void netspeedResult(QString result);

protected:
    void run() override;

private:
    // Sleeps until the deadline or a stop request; false on a stop request.
    bool sleepUntil(const QDeadlineTimer &deadline);
    bool emitUnlessStopped(const QString &text);

    std::atomic<bool> stopFlag{false};
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::unique_ptr<NetCounterSource> m_source;
    int m_periodMs = kDefaultPeriodMs;
    NetRate::Loopback m_loopback;
};
