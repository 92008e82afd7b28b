#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// What edge resizing needs of a window: its geometry, its minimum size, and a
// setter that, like QWidget::setGeometry, keeps the size within the window's
// minimum and maximum sizes.
class ResizableWindow
{
public:
    virtual ~ResizableWindow() = default;
    virtual QRect geometry() const = 0;
    virtual QSize minimumSize() const = 0;
    virtual void setGeometry(const QRect &rect) = 0;
};

// Edge and corner resizing of a frameless window, without the window: the
// eight zones along the border, the cursor each shows, and the geometry a
// drag from a zone gives. Positions are in window coordinates.
class EdgeResizer
{
public:
    // Tested in this order; a point in two zones belongs to the first.
    enum Zone { None = -1, Left, Right, Top, Bottom, LeftTop, RightTop, LeftBottom, RightBottom, ZoneCount };

    static constexpr int kDefaultBorderWidth = 8;

    // Takes effect at the next updateZones (the window's next resize).
    void setBorderWidth(int width) { m_borderWidth = width; }
    int borderWidth() const { return m_borderWidth; }

    void updateZones(const QSize &windowSize);
    QRect zoneRect(Zone zone) const { return zone > None && zone < ZoneCount ? m_zones[zone] : QRect(); }
    // The first zone holding the point (border pixels included), or None.
    Zone zoneAt(const QPoint &pos) const;
    static Qt::CursorShape cursorFor(Zone zone);

    // A press at pos starts a resize when pos lies in a zone; any press
    // records the geometry and the point a later drag is measured from.
    void press(const QPoint &pos, const QRect &windowGeometry);
    void release() { m_pressed = None; }
    Zone pressedZone() const { return m_pressed; }

    // The pointer is at pos: resizes the window from the pressed zone. Where
    // the left or top edge moves, the window moves under the pointer, so the
    // step since the last move is measured against the current size; where
    // only the right or bottom edge moves, the whole distance since the press
    // is measured against the size at the press.
    void dragTo(const QPoint &pos, ResizableWindow &window) const;

private:
    int m_borderWidth = kDefaultBorderWidth;
    Zone m_pressed = None;
    QRect m_pressGeometry;
    QPoint m_pressPoint;
    QRect m_zones[ZoneCount];
};
