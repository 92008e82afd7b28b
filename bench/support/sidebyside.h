#pragma once

#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>

// Two figures measured side by side: each round runs both, one after the
// other, so that a change of machine load falls on both alike, and the
// figure of each is its median over the rounds. For goals given as ratios.
struct SideBySide
{
    QVector<double> first;  // milliseconds per round
    QVector<double> second;

    static double median(QVector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? 0 : values.at(values.size() / 2);
    }
    double firstMedian() const { return median(first); }
    double secondMedian() const { return median(second); }
    double ratio() const { return secondMedian() / firstMedian(); }

    // Each step returns the milliseconds of what it measures, so that it may
    // leave its preparation out.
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

    // Prints "what: a ms, b ms, ratio r (goal: at most g) met|MISSED".
    void print(const char *what, const char *firstName, const char *secondName, double goal) const
    {
        const double r = ratio();
        std::printf("%s: %s %.3f ms, %s %.3f ms (medians of %d side-by-side rounds), ratio %.2f (goal: at most %.2f) %s\n",
                    what, firstName, firstMedian(), secondName, secondMedian(), int(first.size()), r, goal,
                    r <= goal ? "met" : "MISSED");
        std::fflush(stdout);
    }
};

// Milliseconds that step takes.
inline double millisecondsOf(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}
