#pragma once

#include <QColor>

// The arithmetic of WaitingSpinnerWidget, apart from the widget so it can be
// checked without a window: timer step, widget size, and the fading trail
// behind the lit line.
namespace SpinnerMath {

inline constexpr int kDefaultLineCount = 20;
inline constexpr double kDefaultTurnsPerSecond = 1.57079632679489661923; // pi / 2

// A line count below 1 gives the default (the ring needs a line to divide by).
int validLineCount(int lineCount);
// Turns per second not above 0 (or not a number) give the default.
double validTurnsPerSecond(double turnsPerSecond);

// Timer step in ms: 1000 / (lines x turns per second), truncated toward zero
// (17 lines at 1 turn give 58 ms). Invalid values count as the defaults; the
// step stays within 1 ms and INT_MAX, so a huge speed never makes a busy timer.
int timerPeriod(int lineCount, double turnsPerSecond);

// Side of the square the spinner occupies; the line width does not enter.
int fixedSide(int innerRadius, int lineLength);

// How many steps line `line` is behind the lit line `currentLine` (0 for the
// lit line itself, wrapping around the ring).
int lineDistance(int currentLine, int line, int lineCount);

// The colour of a line `distance` steps behind the lit one. The lit line has
// the colour as given; the next ceil((lines - 1) x trailFade / 100) lines fade
// evenly from the colour's own alpha toward minOpacity / 100; the rest have
// that minimum. Percentages as stored by the spinner; alpha stays within 0..1.
QColor trailColor(const QColor &color, int distance, int lineCount, double trailFadePercent,
                  double minOpacityPercent);

} // namespace SpinnerMath
