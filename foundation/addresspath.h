#pragma once

#include <QRect>
#include <QStringList>
#include <QVector>

// The breadcrumb's arithmetic, apart from the widget so it can be checked
// without a window.
namespace AddressPath {

inline constexpr QChar kSeparator = QLatin1Char('>');
inline constexpr int kTextPadding = 10;

// The segments of a path: split at every ">", empty parts kept ("A>>B" gives
// three, "" gives one empty segment).
QStringList segments(const QString &path);

// One rectangle per text width, left to right: each is separatorWidth +
// textWidth + 10 wide and height high, and starts 1 px after the previous
// one's last column (the first at x = 1).
QVector<QRect> segmentRects(const QVector<int> &textWidths, int separatorWidth, int height);

// The texts of segments 0 to currentIndex, each followed by "/" ("A/B/" for
// index 1). Stops at the last existing segment when currentIndex runs past
// the end; empty for a negative index or no segments.
QString pathUpTo(const QStringList &texts, int currentIndex);

} // namespace AddressPath
