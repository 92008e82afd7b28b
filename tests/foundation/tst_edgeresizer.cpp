/*
 * Checks EdgeResizer's pointer handling on a window: updateZones lays out the border zones for a
 * size, zoneAt and cursorFor classify a point, press records the zone hit and the geometry at that
 * moment, dragTo turns a later pointer position into calls on a ResizableWindow, and release ends
 * the drag. Zones follow the size and border width given at the last updateZones, and each test
 * calls it before pressing. FakeWindow counts setGeometry calls, which shows whether a drag step
 * was refused whole, applied at once or applied in two parts.
 */
#include "edgeresizer.h"

#include <QtTest>

// Registered so QFETCH can carry these types as test data columns.
Q_DECLARE_METATYPE(EdgeResizer::Zone)
Q_DECLARE_METATYPE(Qt::CursorShape)

namespace {
// Stands in for a top-level widget: setGeometry keeps the size within the
// minimum and maximum as QWidget::setGeometry does, and counts the calls.
class FakeWindow : public ResizableWindow
{
public:
    // The large default maximum leaves only the minimum to bite in these tests.
    FakeWindow(const QRect &geometry, const QSize &minimum, const QSize &maximum = QSize(10000, 10000))
        : m_geometry(geometry), m_minimum(minimum), m_maximum(maximum) {}
    QRect geometry() const override { return m_geometry; }
    QSize minimumSize() const override { return m_minimum; }
    void setGeometry(const QRect &rect) override
    {
        ++calls;
        // Keeps the top-left where the caller put it and clamps only the size, so a clamped left
        // or top move would shift the window; the rows expecting no call show the resizer refusing
        // such steps before calling.
        m_geometry = QRect(rect.topLeft(), rect.size().boundedTo(m_maximum).expandedTo(m_minimum));
    }
    int calls = 0;

private:
    QRect m_geometry;
    QSize m_minimum;
    QSize m_maximum;
};
} // namespace

class TestEdgeResizer : public QObject
{
    Q_OBJECT
private slots:
    void zones_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<EdgeResizer::Zone>("zone");
        QTest::addColumn<Qt::CursorShape>("cursor");

        // A 400 x 300 window with the default border width 8.
        QTest::newRow("left edge, first row") << QPoint(0, 8) << EdgeResizer::Left << Qt::SizeHorCursor;
        // The left zone spans x 0 to 7 and y 8 to 291, leaving the 8-pixel corners out.
        QTest::newRow("left edge, last pixel of the zone") << QPoint(7, 291) << EdgeResizer::Left << Qt::SizeHorCursor;
        // x 8 is the first column past the 8-pixel zone.
        QTest::newRow("just inside the left zone's right border") << QPoint(8, 150) << EdgeResizer::None << Qt::ArrowCursor;
        QTest::newRow("right edge") << QPoint(396, 150) << EdgeResizer::Right << Qt::SizeHorCursor;
        QTest::newRow("right edge, outermost pixel") << QPoint(399, 150) << EdgeResizer::Right << Qt::SizeHorCursor;
        QTest::newRow("top edge") << QPoint(200, 0) << EdgeResizer::Top << Qt::SizeVerCursor;
        QTest::newRow("bottom edge") << QPoint(200, 295) << EdgeResizer::Bottom << Qt::SizeVerCursor;
        QTest::newRow("left-top corner") << QPoint(3, 3) << EdgeResizer::LeftTop << Qt::SizeFDiagCursor;
        QTest::newRow("right-top corner") << QPoint(396, 3) << EdgeResizer::RightTop << Qt::SizeBDiagCursor;
        // y 292 is the first row of the bottom band, 300 - 8, so x 0 there is the corner.
        QTest::newRow("left-bottom corner") << QPoint(0, 292) << EdgeResizer::LeftBottom << Qt::SizeBDiagCursor;
        QTest::newRow("right-bottom corner") << QPoint(399, 299) << EdgeResizer::RightBottom << Qt::SizeFDiagCursor;
        QTest::newRow("middle") << QPoint(200, 150) << EdgeResizer::None << Qt::ArrowCursor;
        QTest::newRow("outside, left of the window") << QPoint(-1, 150) << EdgeResizer::None << Qt::ArrowCursor;
        QTest::newRow("outside, below the window") << QPoint(200, 300) << EdgeResizer::None << Qt::ArrowCursor;
    }

    void zones()
    {
        QFETCH(QPoint, pos);
        QFETCH(EdgeResizer::Zone, zone);
        QFETCH(Qt::CursorShape, cursor);
        EdgeResizer resizer;
        resizer.updateZones(QSize(400, 300));
        QCOMPARE(resizer.zoneAt(pos), zone);
        QCOMPARE(EdgeResizer::cursorFor(resizer.zoneAt(pos)), cursor);
    }

    void zoneRectangles()
    {
        EdgeResizer resizer;
        resizer.updateZones(QSize(400, 300));
        // The left zone runs between the corners: height 300 - 2 * 8 = 284 from y 8; the
        // right-bottom corner starts at 400 - 8, 300 - 8.
        QCOMPARE(resizer.zoneRect(EdgeResizer::Left), QRect(0, 8, 8, 284));
        QCOMPARE(resizer.zoneRect(EdgeResizer::RightBottom), QRect(392, 292, 8, 8));

        // A new border width counts from the next resize on.
        resizer.setBorderWidth(4);
        QCOMPARE(resizer.zoneAt(QPoint(6, 150)), EdgeResizer::Left);
        resizer.updateZones(QSize(400, 300));
        // After the resize the 4-pixel zone ends at x 3, so x 6 is outside it.
        QCOMPARE(resizer.zoneAt(QPoint(6, 150)), EdgeResizer::None);
        QCOMPARE(resizer.zoneAt(QPoint(3, 150)), EdgeResizer::Left);
    }

    void drag_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QRect>("current");   // the window when the move arrives
        QTest::addColumn<QPoint>("pointer");  // the move's position, window coordinates
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<int>("calls");

        // Pressed on a window at (100, 100) 400 x 300 with minimum 200 x 150.
        const QRect start(100, 100, 400, 300);
        // Pressed 3 px inside the left edge, the pointer at -47 is 50 px further left: left goes
        // from 100 to 50 and the width from 400 to 450.
        QTest::newRow("left edge 50 px out moves the left edge, top and height as at the press")
            << QPoint(3, 150) << start << QPoint(-47, 150) << QRect(50, 100, 450, 300) << 1;
        // Window coordinates follow the moved window: -7 against a press at 3 is 10 px more, so
        // left 40, width 460.
        QTest::newRow("left edge, later step measured against the moved window")
            << QPoint(3, 150) << QRect(50, 100, 450, 300) << QPoint(-7, 150) << QRect(40, 100, 460, 300) << 1;
        // A move of 250 would leave width 150, under the minimum 200, so no call is made at all.
        QTest::newRow("left edge inward beyond the minimum width changes nothing")
            << QPoint(3, 150) << start << QPoint(253, 150) << start << 0;
        QTest::newRow("left edge inward to the minimum width exactly")
            << QPoint(3, 150) << start << QPoint(203, 150) << QRect(300, 100, 200, 300) << 1;
        // The width is the start width plus pointer minus press, 400 + 30 = 430, whatever the
        // current width.
        QTest::newRow("right edge: the whole distance since the press, however many moves")
            << QPoint(397, 150) << QRect(100, 100, 410, 300) << QPoint(427, 150) << QRect(100, 100, 430, 300) << 1;
        // The right edge does not refuse: a width of 100 goes out and the window clamps it to 200.
        QTest::newRow("right edge below the minimum is clamped")
            << QPoint(397, 150) << start << QPoint(97, 150) << QRect(100, 100, 200, 300) << 1;
        QTest::newRow("top edge up")
            << QPoint(200, 3) << start << QPoint(200, -17) << QRect(100, 80, 400, 320) << 1;
        QTest::newRow("top edge inward beyond the minimum height changes nothing")
            << QPoint(200, 3) << start << QPoint(200, 203) << start << 0;
        QTest::newRow("bottom edge down")
            << QPoint(200, 297) << start << QPoint(200, 337) << QRect(100, 100, 400, 340) << 1;
        // Two calls: the horizontal and the vertical part are applied separately, left 90 and
        // width 410, top 80 and height 320.
        QTest::newRow("left-top corner out")
            << QPoint(3, 3) << start << QPoint(-7, -17) << QRect(90, 80, 410, 320) << 2;
        QTest::newRow("left-top corner, width refused, height applied")
            << QPoint(3, 3) << start << QPoint(253, -17) << QRect(100, 80, 400, 320) << 1;
        QTest::newRow("right-top corner out")
            << QPoint(397, 3) << start << QPoint(417, -7) << QRect(100, 90, 420, 310) << 1;
        // Height 100 would be under 150, and with it the width growth to 420 is dropped too.
        QTest::newRow("right-top corner refused as a whole by the height guard")
            << QPoint(397, 3) << start << QPoint(417, 203) << start << 0;
        QTest::newRow("left-bottom corner out")
            << QPoint(3, 297) << start << QPoint(-7, 327) << QRect(90, 100, 410, 330) << 2;
        QTest::newRow("left-bottom corner, width refused, height applied")
            << QPoint(3, 297) << start << QPoint(253, 327) << QRect(100, 100, 400, 330) << 1;
        QTest::newRow("right-bottom corner out")
            << QPoint(397, 297) << start << QPoint(427, 307) << QRect(100, 100, 430, 310) << 1;
        QTest::newRow("press in the middle never resizes")
            << QPoint(200, 150) << start << QPoint(100, 50) << start << 0;
    }

    void drag()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QRect, current);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, expected);
        QFETCH(int, calls);

        // press always sees the start geometry; current is the window's geometry when the move
        // arrives.
        const QRect start(100, 100, 400, 300);
        EdgeResizer resizer;
        resizer.updateZones(start.size());
        resizer.press(pressAt, start);
        FakeWindow window(current, QSize(200, 150));
        resizer.dragTo(pointer, window);
        QCOMPARE(window.geometry(), expected);
        QCOMPARE(window.calls, calls);
    }

    void releaseEndsTheResize()
    {
        EdgeResizer resizer;
        resizer.updateZones(QSize(400, 300));
        // press on the right zone records it; release clears it, after which dragTo makes no call.
        resizer.press(QPoint(397, 150), QRect(0, 0, 400, 300));
        QCOMPARE(resizer.pressedZone(), EdgeResizer::Right);
        resizer.release();
        QCOMPARE(resizer.pressedZone(), EdgeResizer::None);
        FakeWindow window(QRect(0, 0, 400, 300), QSize(100, 100));
        resizer.dragTo(QPoint(450, 150), window);
        QCOMPARE(window.calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestEdgeResizer)
#include "tst_edgeresizer.moc"
