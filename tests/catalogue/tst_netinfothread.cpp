#include "deployment.h"
#include "netinfothread.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <optional>

namespace {

// Counters from a script: reading number i (from 0) gives eth0 the value the
// script returns, or fails when it returns nothing. The loopback interface
// always races ahead, to show it is left out.
class ScriptedSource : public NetCounterSource
{
public:
    using Script = std::function<std::optional<quint64>(int index)>;
    ScriptedSource(Script script, std::atomic<int> *reads)
        : m_script(std::move(script))
        , m_reads(reads)
    {
    }
    bool read(NetCounters *counters) override
    {
        const int index = (*m_reads)++;
        const std::optional<quint64> value = m_script(index);
        if (!value)
            return false;
        counters->clear();
        counters->insert(QStringLiteral("eth0"), *value);
        counters->insert(QStringLiteral("lo"), quint64(index) * 1000000000);
        return true;
    }

private:
    Script m_script;
    std::atomic<int> *m_reads;
};

constexpr quint64 kSinceBoot = Q_UINT64_C(5000000000);
constexpr int kFastPeriodMs = 20;
// 8192 bytes per 20 ms reading are 409,600 bytes a second.
constexpr quint64 kStep = 8192;
const char kStepRate[] = "400.00 KB/s";

} // namespace

class TestNetInfoThread : public QObject
{
    Q_OBJECT
private:
    std::atomic<int> m_reads{0};
    QStringList m_texts; // received on this thread, queued

    void watch(NetInfoThread *sampler, ScriptedSource::Script script, int period = kFastPeriodMs)
    {
        sampler->setPeriod(period);
        sampler->setCounterSource(std::make_unique<ScriptedSource>(std::move(script), &m_reads));
        connect(sampler, &NetInfoThread::netspeedResult, this, [this](const QString &text) { m_texts << text; });
    }

private slots:
    void init()
    {
        // Texts that an earlier test's sampler sent just before it stopped.
        QCoreApplication::sendPostedEvents();
        m_reads = 0;
        m_texts.clear();
    }

    void reportsBytesPerSecondFromTheSecondReading()
    {
        NetInfoThread sampler;
        // The first reading holds everything since the interfaces came up;
        // reporting it would show a huge rate.
        watch(&sampler, [](int i) { return kSinceBoot + quint64(i) * kStep; });
        sampler.startSampling();
        QTRY_VERIFY(m_texts.size() >= 3);
        sampler.stop();
        QVERIFY(m_texts.size() <= m_reads - 1);
        for (const QString &text : qAsConst(m_texts))
            QCOMPARE(text, QLatin1String(kStepRate));
    }

    void fullPeriodIsReportedPerSecond()
    {
        NetInfoThread sampler;
        QCOMPARE(sampler.period(), NetInfoThread::kDefaultPeriodMs);
        watch(&sampler, [](int i) { return kSinceBoot + quint64(i) * 81920; }, NetInfoThread::kDefaultPeriodMs);
        sampler.startSampling();
        QTRY_COMPARE_WITH_TIMEOUT(m_texts.size(), 1, 30000);
        sampler.stop();
        QCOMPARE(m_texts, QStringList{QStringLiteral("80.00 KB/s")});
    }

    void loopbackCountsWhenTheDeploymentSaysSo()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("deploy.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Deployment]\nCountLoopbackTraffic=true\n");
        file.close();
        loadDeployment(ini);
        NetInfoThread sampler;
        loadDeployment(dir.filePath(QStringLiteral("missing.ini")));
        QCOMPARE(sampler.loopback(), NetRate::Loopback::Count);
        QCOMPARE(NetInfoThread().loopback(), NetRate::Loopback::Skip);

        // Only the loopback counter moves: a billion bytes a reading.
        watch(&sampler, [](int) { return kSinceBoot; });
        sampler.startSampling();
        QTRY_VERIFY(!m_texts.isEmpty());
        sampler.stop();
        QCOMPARE(m_texts.first(), NetRate::rateText(Q_UINT64_C(1000000000) * 1000 / kFastPeriodMs));
    }

    void noTrafficReadsZero()
    {
        NetInfoThread sampler;
        watch(&sampler, [](int) { return kSinceBoot; });
        sampler.startSampling();
        QTRY_VERIFY(!m_texts.isEmpty());
        sampler.stop();
        QCOMPARE(m_texts.constFirst(), QStringLiteral("0.00 B/s"));
    }

    void failedReadingStartsAfresh()
    {
        NetInfoThread sampler;
        // Reading 2 fails; the counters jump before reading 3, which must be
        // a new starting point rather than compared with reading 1.
        watch(&sampler, [](int i) -> std::optional<quint64> {
            if (i == 2)
                return std::nullopt;
            return kSinceBoot + quint64(i) * kStep + (i >= 3 ? Q_UINT64_C(1000000000000) : 0);
        });
        sampler.startSampling();
        QTRY_VERIFY(m_texts.size() >= 3);
        sampler.stop();
        for (const QString &text : qAsConst(m_texts))
            QCOMPARE(text, QLatin1String(kStepRate));
    }

    void unreadableSourceEndsTheRun()
    {
        NetInfoThread sampler;
        watch(&sampler, [](int) { return std::nullopt; });
        sampler.startSampling();
        QVERIFY(sampler.wait(30000));
        QCOMPARE(m_reads.load(), 1);
        QCoreApplication::processEvents();
        QVERIFY(m_texts.isEmpty());
    }

    void stopDuringTheWaitReturnsAtOnce()
    {
        NetInfoThread sampler;
        watch(&sampler, [](int i) { return kSinceBoot + quint64(i) * kStep; }, 60000);
        sampler.startSampling();
        QTRY_COMPARE(m_reads.load(), 1); // now asleep until the next reading
        QElapsedTimer timer;
        timer.start();
        sampler.stop();
        // Far below the 60 s the sampler would otherwise sleep.
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(sampler.isFinished());
        QCoreApplication::processEvents();
        QVERIFY(m_texts.isEmpty());
        QCOMPARE(m_reads.load(), 1);
    }

    void stopBeforeTheRunBeginsStillEndsIt()
    {
        NetInfoThread sampler;
        watch(&sampler, [](int i) { return kSinceBoot + quint64(i) * kStep; });
        sampler.startSampling();
        sampler.stop();
        QVERIFY(sampler.isFinished());
        QVERIFY(m_reads <= 1);
    }

    void restartBeginsWithASilentReading()
    {
        std::atomic<bool> secondRun{false};
        NetInfoThread sampler;
        // Between the runs the counters move on by a terabyte; the second run
        // must not report that as one cycle's traffic.
        watch(&sampler, [&secondRun](int i) {
            return kSinceBoot + quint64(i) * kStep + (secondRun ? Q_UINT64_C(1000000000000) : 0);
        });
        sampler.startSampling();
        QTRY_VERIFY(!m_texts.isEmpty());
        sampler.stop();
        QCoreApplication::processEvents();
        const int firstRunTexts = m_texts.size();
        secondRun = true;
        sampler.startSampling();
        QVERIFY(sampler.isRunning());
        QTRY_VERIFY(m_texts.size() >= firstRunTexts + 2);
        sampler.stop();
        for (const QString &text : qAsConst(m_texts))
            QCOMPARE(text, QLatin1String(kStepRate));
    }

    void startWhileRunningIsIgnored()
    {
        NetInfoThread sampler;
        watch(&sampler, [](int i) { return kSinceBoot + quint64(i) * kStep; }, 60000);
        sampler.startSampling();
        QTRY_COMPARE(m_reads.load(), 1);
        sampler.startSampling();
        sampler.stop();
        QCOMPARE(m_reads.load(), 1);
    }

    void destroyingStopsTheThread()
    {
        auto *sampler = new NetInfoThread;
        watch(sampler, [](int i) { return kSinceBoot + quint64(i) * kStep; }, 60000);
        sampler->startSampling();
        QTRY_COMPARE(m_reads.load(), 1);
        QElapsedTimer timer;
        timer.start();
        delete sampler; // QThread aborts the process if its thread still runs
        QVERIFY(timer.elapsed() < 30000); // the 60 s sleep was cut short
    }
};

QTEST_GUILESS_MAIN(TestNetInfoThread)
#include "tst_netinfothread.moc"
