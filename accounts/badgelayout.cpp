#include "badgelayout.h"

namespace BadgeLayout {

int minimumWidth(int advance)
{
    return advance < kMinWidth ? kMinWidth : advance + kGlyphRoom;
}

QRect glyphRect(const QSize &badge)
{
    return QRect(0, 0, badge.height(), badge.height());
}

QRect textRect(const QSize &badge)
{
    // glyphRect's right edge is h - 1; the text starts 5 pixels further.
    const int h = badge.height();
    return QRect(h + 4, 0, badge.width() - h - 10, h);
}

} // namespace BadgeLayout
