/*
 * Pure functions that split, lay out and join breadcrumb segments, holding no widget state.
 */
#include "addresspath.h"

namespace AddressPath {

QStringList segments(const QString &path)
{
    return path.split(kSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QVector<QRect> segmentRects(const QVector<int> &textWidths, int separatorWidth, int height)
{
    QVector<QRect> rects;
    rects.reserve(textWidths.size());
    QRect previous(0, 0, 0, height);
    for (const int textWidth : textWidths) {
        // QRect::right() is left + width - 1, so +2 leaves a 1 px gap. With separator 8 and widths
        // 20 and 30, the first rect is x=1, w=38 (right 38) and the second is x=40, w=48.
        previous = QRect(previous.right() + 2, previous.top(), separatorWidth + textWidth + kTextPadding,
                         previous.height());
        rects.append(previous);
    }
    return rects;
}

QString pathUpTo(const QStringList &texts, int currentIndex)
{
    QString path;
    // With index 5 and three texts, last is 2. A negative index or an empty list makes last
    // negative, so the loop is skipped.
    const int last = qMin(currentIndex, texts.size() - 1);
    for (int i = 0; i <= last; ++i)
        path += texts.at(i) + QLatin1Char('/');
    return path;
}

} // namespace AddressPath
