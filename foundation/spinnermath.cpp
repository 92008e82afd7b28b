/*
 * Computes the spinner's timing, size and trail colours as pure functions; invalid line counts and
 * speeds fall back to the defaults before any division.
 */
#include "spinnermath.h"

#include <QtGlobal>

#include <climits>
#include <cmath>

namespace SpinnerMath {

int validLineCount(int lineCount)
{
    return lineCount < 1 ? kDefaultLineCount : lineCount;
}

double validTurnsPerSecond(double turnsPerSecond)
{
    return turnsPerSecond > 0 ? turnsPerSecond : kDefaultTurnsPerSecond; // NaN fails the test too
}

int timerPeriod(int lineCount, double turnsPerSecond)
{
    const double period = 1000.0 / (validLineCount(lineCount) * validTurnsPerSecond(turnsPerSecond));
    // Bounding before the cast keeps a huge period from overflowing int and a tiny one from
    // reaching 0.
    return int(qBound(1.0, std::trunc(period), double(INT_MAX)));
}

int fixedSide(int innerRadius, int lineLength)
{
    return 2 * (innerRadius + lineLength);
}

int lineDistance(int currentLine, int line, int lineCount)
{
    const int distance = currentLine - line;
    return distance < 0 ? distance + lineCount : distance;
}

QColor trailColor(const QColor &color, int distance, int lineCount, double trailFadePercent,
                  double minOpacityPercent)
{
    if (distance == 0)
        return color;
    const double minAlpha = qBound(0.0, minOpacityPercent / 100.0, 1.0);
    // For example, with 17 lines and trail 70, the threshold is ceil(11.2) = 12. With alpha 1 and
    // a minimum of 0.15, distance 6 gets 1 - 6 × 0.85 / 13 ≈ 0.61, and distance 13 gets 0.15.
    // Dividing by threshold + 1 keeps the last faded line above the minimum.
    const int threshold = int(std::ceil((lineCount - 1) * trailFadePercent / 100.0));
    QColor result = color;
    if (distance > threshold) {
        result.setAlphaF(minAlpha);
    } else {
        const double alpha = color.alphaF();
        result.setAlphaF(qBound(0.0, alpha - distance * (alpha - minAlpha) / (threshold + 1), 1.0));
    }
    return result;
}

} // namespace SpinnerMath
