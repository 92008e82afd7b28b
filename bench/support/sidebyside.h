#pragma once

#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <time.h>

// Two figures measured side by side in one run: the rounds alternate the
// sides (A, B, A, B ...), so that a change of machine load falls on both
// alike. Each side's figure is its median over the rounds; the ratio is the
// median of the rounds' own ratios, printed with its spread (the lowest and
// highest round, and the middle half of the rounds), so a figure that only
// one lucky round reaches shows as such. For goals given as ratios.
//
// Both steps must measure their side in the same state: both in a fresh
// process, or both warm, each after the same kind of preparation (a step
// returns the milliseconds of what it measures, so it may leave its
// preparation out).
struct SideBySide
{
    QVector<double> first; // milliseconds (or any unit) per round
    QVector<double> second;

    // The value at fraction q (0 to 1) of the sorted values.
    static double quantile(QVector<double> values, double q)
    {
        if (values.isEmpty())
            return 0;
        std::sort(values.begin(), values.end());
        return values.at(qBound(0, int(q * (values.size() - 1) + 0.5), values.size() - 1));
    }
    static double median(const QVector<double> &values) { return quantile(values, 0.5); }
    double firstMedian() const { return median(first); }
    double secondMedian() const { return median(second); }
    QVector<double> ratios() const
    {
        QVector<double> result;
        for (int i = 0; i < qMin(first.size(), second.size()); ++i)
            result << (first.at(i) > 0 ? second.at(i) / first.at(i) : 0);
        return result;
    }
    double ratio() const { return median(ratios()); }

    static SideBySide run(int rounds, const std::function<double()> &firstStep,
                          const std::function<double()> &secondStep)
    {
        SideBySide result;
        for (int round = 0; round < rounds; ++round) {
            result.first << firstStep();
            result.second << secondStep();
        }
        return result;
    }

    // Prints "what: A a ms, B b ms; ratio r [q1 .. q3, min .. max] (goal: at
    // most g) met|MISSED".
    void print(const char *what, const char *firstName, const char *secondName, double goal,
               const char *unit = "ms") const
    {
        const QVector<double> r = ratios();
        const double m = ratio();
        std::printf("%s: %s %.3f %s, %s %.3f %s (medians of %d alternating rounds); ratio median %.2f, "
                    "middle half %.2f .. %.2f, range %.2f .. %.2f (goal: at most %.2f) %s\n",
                    what, firstName, firstMedian(), unit, secondName, secondMedian(), unit, int(r.size()), m,
                    quantile(r, 0.25), quantile(r, 0.75), quantile(r, 0), quantile(r, 1), goal,
                    m <= goal ? "met" : "MISSED");
        std::fflush(stdout);
    }
};

// Nanoseconds of processor time the calling thread has used. On a machine
// busy with other work a wall clock also counts the time the thread waited
// for a processor, which falls on a long step far more often than on a
// short one; the thread's own time does not.
inline qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds of the calling thread's processor time that step takes (for
// steps that only compute, on the thread that calls them).
inline double millisecondsOf(const std::function<void()> &step)
{
    const qint64 start = threadCpuNanoseconds();
    step();
    return (threadCpuNanoseconds() - start) / 1e6;
}
