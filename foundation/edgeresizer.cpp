/*
 * Maps a frameless window's border to eight resize zones and turns a pointer drag in one of them
 * into new geometry, reaching the window only through ResizableWindow. updateZones fills the zone
 * rectangles from the window's size and must run again after each resize, since zoneAt reads
 * nothing else. press stores the geometry and point that every later dragTo measures from, and
 * picks the zone; release sets it back to None, after which dragTo leaves the window alone.
 */
#include "edgeresizer.h"

void EdgeResizer::updateZones(const QSize &windowSize)
{
    // Side zones stop short of the corners: with p = 8 and a 400 by 300 window, Left is (0, 8, 8,
    // 284) and LeftTop is (0, 0, 8, 8).
    const int p = m_borderWidth;
    const int w = windowSize.width();
    const int h = windowSize.height();
    m_zones[Left] = QRect(0, p, p, h - 2 * p);
    m_zones[Right] = QRect(w - p, p, p, h - 2 * p);
    m_zones[Top] = QRect(p, 0, w - 2 * p, p);
    m_zones[Bottom] = QRect(p, h - p, w - 2 * p, p);
    m_zones[LeftTop] = QRect(0, 0, p, p);
    m_zones[RightTop] = QRect(w - p, 0, p, p);
    m_zones[LeftBottom] = QRect(0, h - p, p, p);
    m_zones[RightBottom] = QRect(w - p, h - p, p, p);
}

EdgeResizer::Zone EdgeResizer::zoneAt(const QPoint &pos) const
{
    // Zone values from Left up to ZoneCount double as indices of m_zones.
    for (int zone = Left; zone < ZoneCount; ++zone) {
        if (m_zones[zone].contains(pos))
            return static_cast<Zone>(zone);
    }
    return None;
}

Qt::CursorShape EdgeResizer::cursorFor(Zone zone)
{
    switch (zone) {
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case LeftTop:
    case RightBottom:
        return Qt::SizeFDiagCursor;
    case RightTop:
    case LeftBottom:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void EdgeResizer::press(const QPoint &pos, const QRect &windowGeometry)
{
    m_pressGeometry = windowGeometry;
    m_pressPoint = pos;
    m_pressed = zoneAt(pos);
}

void EdgeResizer::dragTo(const QPoint &pos, ResizableWindow &window) const
{
    const int dx = pos.x() - m_pressPoint.x();
    const int dy = pos.y() - m_pressPoint.y();
    const int rx = m_pressGeometry.x();
    const int ry = m_pressGeometry.y();
    const int rw = m_pressGeometry.width();
    const int rh = m_pressGeometry.height();
    const QSize minimum = window.minimumSize();
    const QRect now = window.geometry();

    switch (m_pressed) {
    case Left: {
        // The window has moved with every earlier step, so dx is only the step since the last
        // move: pressed at x 3 and now at x -7, dx is -10, so the width grows by 10 and x moves
        // left by 10.
        const int w = now.width() - dx;
        // Below the minimum the step is skipped, so the window stays where the last accepted step
        // left it.
        if (w >= minimum.width())
            window.setGeometry(QRect(now.x() + dx, ry, w, rh));
        break;
    }
    case Right:
        // Only the right edge moves, so the press width plus the whole dx is the new width;
        // setGeometry keeps it within the window's limits.
        window.setGeometry(QRect(rx, ry, rw + dx, rh));
        break;
    case Top: {
        const int h = now.height() - dy;
        if (h >= minimum.height())
            window.setGeometry(QRect(rx, now.y() + dy, rw, h));
        break;
    }
    case Bottom:
        window.setGeometry(QRect(rx, ry, rw, rh + dy));
        break;
    case LeftTop: {
        const int w = now.width() - dx;
        const int h = now.height() - dy;
        const bool widthFits = w >= minimum.width();
        if (widthFits)
            window.setGeometry(QRect(now.x() + dx, now.y(), w, h));
        // A refused width stays as it is: clamped up to the minimum it would
        // pull the right edge in while the left edge holds.
        const QRect moved = window.geometry();
        if (h >= minimum.height())
            window.setGeometry(QRect(moved.x(), moved.y() + dy, widthFits ? w : moved.width(), h));
        break;
    }
    case RightTop: {
        const int h = now.height() - dy;
        if (h >= minimum.height())
            window.setGeometry(QRect(now.x(), now.y() + dy, rw + dx, h));
        break;
    }
    case LeftBottom: {
        const int w = now.width() - dx;
        // The bottom edge does not move the window, so the height comes from the press height and
        // the whole dy, while the width follows the current one.
        const int h = rh + dy;
        const bool widthFits = w >= minimum.width();
        if (widthFits)
            window.setGeometry(QRect(now.x() + dx, now.y(), w, h));
        const QRect moved = window.geometry();
        if (h >= minimum.height())
            window.setGeometry(QRect(moved.x(), moved.y(), widthFits ? w : moved.width(), h));
        break;
    }
    case RightBottom:
        window.setGeometry(QRect(now.x(), now.y(), rw + dx, rh + dy));
        break;
    default:
        break;
    }
}
