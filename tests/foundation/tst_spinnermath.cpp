/*
 * Checks the arithmetic behind a spinning line indicator. It covers the timer period for a line
 * count and turn speed, a fixed side length, how far each line lies behind the lit one on the
 * ring, and the faded colour a line takes at that distance. Each row calls one function directly,
 * and the fallback rows cover zero, negative, NaN and infinite input.
 */
#include "spinnermath.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>

class TestSpinnerMath : public QObject
{
    Q_OBJECT
private slots:
    // Each expected period is 1000 divided by lines times turns, cut toward zero. For example,
    // 1000 / (20 * pi/2) is 31.8, which gives 31.
    void timerPeriod_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("turns");
        QTest::addColumn<int>("period");
        QTest::newRow("wait dialog: 17 lines, one turn truncates 58.8") << 17 << 1.0 << 58;
        QTest::newRow("defaults: 20 lines at pi/2") << 20 << SpinnerMath::kDefaultTurnsPerSecond << 31;
        QTest::newRow("truncates, never rounds up: 166.7") << 6 << 1.0 << 166;
        QTest::newRow("slow turn") << 4 << 0.5 << 500;
        QTest::newRow("no lines fall back to 20") << 0 << 1.0 << 50;
        QTest::newRow("negative lines fall back to 20") << -3 << 1.0 << 50;
        // Here pi/2 replaces the speed: 1000 / (17 * 1.5708) is 37.4, so 37.
        QTest::newRow("zero turns fall back to pi/2") << 17 << 0.0 << 37;
        QTest::newRow("negative turns fall back to pi/2") << 17 << -1.0 << 37;
        QTest::newRow("not-a-number turns fall back to pi/2")
            << 17 << std::numeric_limits<double>::quiet_NaN() << 37;
        QTest::newRow("huge speed keeps at least 1 ms") << 1000000 << 1000.0 << 1;
        QTest::newRow("infinite speed keeps at least 1 ms") << 17 << std::numeric_limits<double>::infinity() << 1;
        // 1000 / 1e-12 is far beyond int, so the period stops at INT_MAX.
        QTest::newRow("crawl stays within int") << 1 << 1e-12 << INT_MAX;
    }
    void timerPeriod()
    {
        QFETCH(int, lines);
        QFETCH(double, turns);
        QFETCH(int, period);
        QCOMPARE(SpinnerMath::timerPeriod(lines, turns), period);
    }

    void sizeAndDistance()
    {
        QCOMPARE(SpinnerMath::fixedSide(13, 13), 52);
        QCOMPARE(SpinnerMath::fixedSide(10, 10), 40);

        // The distance is the first line minus the second, wrapped into 0..16: 3 - 5 becomes 15,
        // and 0 - 16 becomes 1.
        QCOMPARE(SpinnerMath::lineDistance(5, 5, 17), 0);
        QCOMPARE(SpinnerMath::lineDistance(5, 3, 17), 2);
        QCOMPARE(SpinnerMath::lineDistance(3, 5, 17), 15);
        QCOMPARE(SpinnerMath::lineDistance(0, 16, 17), 1);
    }

    // The fading lines number ceil(lines * fade / 100). Alpha falls from the colour's own alpha
    // toward the minimum in steps of the gap divided by that count plus one: 17 * 0.7 = 11.9 gives
    // 12 lines and steps of 0.85 / 13.
    void trailColor_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("fade");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<int>("distance");
        QTest::addColumn<double>("alpha");

        const QColor opaque(52, 195, 136);
        QColor half = opaque;
        half.setAlphaF(0.5);
        // Wait dialog: 17 lines, fade 70, minimum 15: twelve steps of 0.85 / 13.
        QTest::newRow("dialog: lit line keeps the colour") << opaque << 17 << 70.0 << 15.0 << 0 << 1.0;
        QTest::newRow("dialog: first behind") << opaque << 17 << 70.0 << 15.0 << 1 << 1.0 - 0.85 / 13;
        QTest::newRow("dialog: last fading line") << opaque << 17 << 70.0 << 15.0 << 12 << 1.0 - 12 * 0.85 / 13;
        // Distance 13 is one past the twelve fading lines, so alpha drops straight to 0.15.
        QTest::newRow("dialog: past the fade is the minimum") << opaque << 17 << 70.0 << 15.0 << 13 << 0.15;
        QTest::newRow("dialog: line before the lit one") << opaque << 17 << 70.0 << 15.0 << 16 << 0.15;
        // Defaults: 20 lines, fade 80, minimum pi percent: ceil(15.2) = 16 fading lines.
        const double piMin = M_PI / 100;
        QTest::newRow("defaults: sixteenth line still fades")
            << opaque << 20 << 80.0 << M_PI << 16 << 1.0 - 16 * (1.0 - piMin) / 17;
        QTest::newRow("defaults: seventeenth is the minimum") << opaque << 20 << 80.0 << M_PI << 17 << piMin;
        QTest::newRow("no fade: every other line is the minimum") << opaque << 17 << 0.0 << 15.0 << 1 << 0.15;
        // Seventeen fading lines would give steps of 0.85 / 18, but the expected 0.85 / 17 matches
        // sixteen, one fewer than the lines.
        QTest::newRow("full fade spreads over all lines") << opaque << 17 << 100.0 << 15.0 << 16 << 1.0 - 16 * 0.85 / 17;
        QTest::newRow("half-transparent: lit line keeps its alpha") << half << 17 << 70.0 << 15.0 << 0 << 0.5;
        // The gap here is 0.5 - 0.15 = 0.35, so one step below 0.5 is 0.35 / 13.
        QTest::newRow("half-transparent: fades from its own alpha") << half << 17 << 70.0 << 15.0 << 1 << 0.5 - 0.35 / 13;
        QTest::newRow("half-transparent: ends at the minimum") << half << 17 << 70.0 << 15.0 << 14 << 0.15;
        QTest::newRow("minimum above 100 percent is clamped") << opaque << 17 << 70.0 << 150.0 << 14 << 1.0;
        QTest::newRow("one line only") << opaque << 1 << 70.0 << 15.0 << 0 << 1.0;
    }
    void trailColor()
    {
        QFETCH(QColor, color);
        QFETCH(int, lines);
        QFETCH(double, fade);
        QFETCH(double, minimum);
        QFETCH(int, distance);
        QFETCH(double, alpha);
        const QColor result = SpinnerMath::trailColor(color, distance, lines, fade, minimum);
        // QColor keeps alpha in 16 bits, so alphaF only comes near the exact value; the tolerance
        // allows for that.
        QVERIFY2(std::abs(result.alphaF() - alpha) < 1e-4,
                 qPrintable(QStringLiteral("alpha %1, expected %2").arg(result.alphaF()).arg(alpha)));
        QCOMPARE(result.rgb(), color.rgb());
    }
};

QTEST_APPLESS_MAIN(TestSpinnerMath)
#include "tst_spinnermath.moc"
