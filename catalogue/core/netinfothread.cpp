#include "netinfothread.h"

#include "deployment.h"
#include "procnetdevsource.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

NetInfoThread::NetInfoThread(QObject *parent)
    : QThread(parent)
    , m_source(std::make_unique<ProcNetDevSource>())
    , m_loopback(countsLoopbackTraffic() ? NetRate::Loopback::Count : NetRate::Loopback::Skip)
{
}

NetInfoThread::~NetInfoThread()
{
    stop();
}

void NetInfoThread::setCounterSource(std::unique_ptr<NetCounterSource> source)
{
    Q_ASSERT(!isRunning());
    if (source)
        m_source = std::move(source);
}

void NetInfoThread::setLoopback(NetRate::Loopback loopback)
{
    Q_ASSERT(!isRunning());
    m_loopback = loopback;
}

void NetInfoThread::setPeriod(int milliseconds)
{
    Q_ASSERT(!isRunning());
    m_periodMs = qMax(1, milliseconds);
}

void NetInfoThread::startSampling()
{
    if (isRunning())
        return;
    // Cleared here, never in run(): a stop that comes before run() begins
    // must still end it.
    stopFlag = false;
    start(QThread::InheritPriority);
}

void NetInfoThread::stop()
{
    {
        QMutexLocker locker(&m_mutex);
        stopFlag = true;
        m_wake.wakeAll();
    }
    wait();
}

bool NetInfoThread::sleepUntil(const QDeadlineTimer &deadline)
{
    QMutexLocker locker(&m_mutex);
    while (!stopFlag) {
        if (!m_wake.wait(&m_mutex, deadline))
            break;
    }
    return !stopFlag;
}

bool NetInfoThread::emitUnlessStopped(const QString &text)
{
    // Under the lock that stop() takes, so no text follows a stop request.
    QMutexLocker locker(&m_mutex);
    if (stopFlag)
        return false;
    emit netspeedResult(text);
    return true;
}

void NetInfoThread::run()
{
    NetCounters previous;
    if (stopFlag || !m_source->read(&previous))
        return;
    bool havePrevious = true;

    // Readings keep to a fixed beat, so each difference covers one period
    // however long a reading takes; after a stall the beat starts again.
    QDeadlineTimer next(m_periodMs, Qt::PreciseTimer);
    while (sleepUntil(next)) {
        NetCounters current;
        const bool read = m_source->read(&current);
        if (read && havePrevious) {
            const quint64 bytes = NetRate::receivedBetween(previous, current, m_loopback);
            const quint64 perSecond = bytes * 1000 / quint64(m_periodMs);
            if (!emitUnlessStopped(NetRate::rateText(perSecond)))
                break;
        }
        havePrevious = read;
        if (read)
            previous = current;
        next += m_periodMs;
        if (next.hasExpired())
            next.setRemainingTime(m_periodMs, Qt::PreciseTimer);
    }
}
