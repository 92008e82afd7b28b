#include "appenvironment.h"
#include "qtmainwindow.h"

#include <QHoverEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Qt::CursorShape)

// The window sees the pointer through hover moves (window coordinates) and
// through presses and releases that reach it. Hover moves are sent as
// synthetic events; the pointer is kept as a global position, so a window
// that moves under it sees the pointer's new window coordinates, as on screen.
class TestQtMainWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QScopedPointer<QtMainWindow> m_window;
    QPoint m_pointer; // global

    static constexpr QRect kStart{100, 100, 400, 300};

    void pressAt(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        m_pointer = m_window->mapToGlobal(pos);
        QTest::mousePress(m_window.data(), button, Qt::NoModifier, pos);
    }
    void release()
    {
        QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier, m_window->mapFromGlobal(m_pointer));
    }
    // Moves the pointer by delta, in steps of at most 10 px as a real drag would.
    void moveBy(const QPoint &delta)
    {
        const int steps = qMax(1, qMax(qAbs(delta.x()), qAbs(delta.y())) / 10);
        const QPoint start = m_pointer;
        for (int i = 1; i <= steps; ++i)
            hoverAtGlobal(start + delta * i / steps);
    }
    void hoverAt(const QPoint &pos) { hoverAtGlobal(m_window->mapToGlobal(pos)); }
    void hoverAtGlobal(const QPoint &global)
    {
        const QPoint old = m_window->mapFromGlobal(m_pointer);
        m_pointer = global;
        QHoverEvent event(QEvent::HoverMove, m_window->mapFromGlobal(global), old);
        QApplication::sendEvent(m_window.data(), &event);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
    }

    void init()
    {
        m_window.reset(new QtMainWindow);
        m_window->setGeometry(kStart);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
        QCOMPARE(m_window->geometry(), kStart);
    }

    void cleanup() { m_window.reset(); }

    void framelessAndHovering()
    {
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(m_window->testAttribute(Qt::WA_Hover));
        QVERIFY(m_window->hasMouseTracking());
    }

    void hoverCursor_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<Qt::CursorShape>("cursor");
        QTest::newRow("left edge") << QPoint(3, 150) << Qt::SizeHorCursor;
        QTest::newRow("bottom edge") << QPoint(200, 296) << Qt::SizeVerCursor;
        QTest::newRow("left-top corner") << QPoint(3, 3) << Qt::SizeFDiagCursor;
        QTest::newRow("right-top corner") << QPoint(396, 3) << Qt::SizeBDiagCursor;
        QTest::newRow("middle") << QPoint(200, 150) << Qt::ArrowCursor;
    }

    void hoverCursor()
    {
        QFETCH(QPoint, pos);
        QFETCH(Qt::CursorShape, cursor);
        hoverAt(QPoint(396, 150)); // a resize cursor first, so the arrow must be set back
        hoverAt(pos);
        QCOMPARE(m_window->cursor().shape(), cursor);
    }

    void leftEdgeFollowsThePointer()
    {
        pressAt(QPoint(3, 150));
        moveBy(QPoint(-50, 20)); // the vertical part is ignored on a side edge
        QCOMPARE(m_window->geometry(), QRect(50, 100, 450, 300));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeHorCursor);
        release();
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    }

    void leftEdgeStopsAtTheMinimumWidth()
    {
        m_window->setMinimumWidth(380);
        pressAt(QPoint(3, 150));
        hoverAtGlobal(m_pointer + QPoint(50, 0));
        QCOMPARE(m_window->geometry(), kStart);
    }

    void rightEdgeCountsFromThePress()
    {
        pressAt(QPoint(397, 150));
        hoverAtGlobal(m_pointer + QPoint(10, 0));
        hoverAtGlobal(m_pointer + QPoint(20, 0));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 430, 300));
        // Each move is reported against the window before it grew, outside
        // the zone; the resize keeps its cursor all the same.
        QCOMPARE(m_window->cursor().shape(), Qt::SizeHorCursor);
    }

    void topLeftCornerMovesTheOrigin()
    {
        pressAt(QPoint(2, 2));
        moveBy(QPoint(-30, -40));
        QCOMPARE(m_window->geometry(), QRect(70, 60, 430, 340));
    }

    void rightButtonResizesToo()
    {
        pressAt(QPoint(200, 297), Qt::RightButton);
        moveBy(QPoint(0, 25));
        QCOMPARE(m_window->geometry(), QRect(100, 100, 400, 325));
    }

    void pressInTheMiddleNeverResizes()
    {
        pressAt(QPoint(200, 150));
        moveBy(QPoint(-60, -60));
        moveBy(QPoint(250, 250));
        QCOMPARE(m_window->geometry(), kStart);
    }

    void releaseEndsTheResize()
    {
        pressAt(QPoint(397, 150));
        moveBy(QPoint(20, 0));
        QCOMPARE(m_window->width(), 420);
        release();
        moveBy(QPoint(40, 0));
        QCOMPARE(m_window->width(), 420);
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor); // now outside every zone
    }

    void disabledResizeShowsNoCursorAndDoesNotResize()
    {
        m_window->setResizeEnable(false);
        hoverAt(QPoint(3, 150));
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!m_window->isInResizeZone(QPoint(3, 150)));
        pressAt(QPoint(397, 150));
        moveBy(QPoint(30, 0));
        QCOMPARE(m_window->geometry(), kStart);

        m_window->setResizeEnable(true);
        hoverAt(QPoint(3, 150));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeHorCursor);
    }

    void paddingCountsFromTheNextResize()
    {
        m_window->setPadding(20);
        QVERIFY(!m_window->isInResizeZone(QPoint(15, 150)));
        m_window->resize(401, 300);
        QVERIFY(m_window->isInResizeZone(QPoint(15, 150)));
    }

    // A press a child takes starts no resize; one it passes on does.
    void childrenAtTheEdge()
    {
        auto *button = new QPushButton(QStringLiteral("b"), m_window.data());
        button->setGeometry(0, 40, 60, 30);
        auto *label = new QLabel(QStringLiteral("l"), m_window.data());
        label->setGeometry(0, 200, 60, 30);
        button->show();
        label->show();

        m_pointer = button->mapToGlobal(QPoint(3, 10));
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));
        moveBy(QPoint(-30, 0));
        QCOMPARE(m_window->geometry(), kStart);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));

        m_pointer = label->mapToGlobal(QPoint(3, 10));
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));
        moveBy(QPoint(-30, 0));
        QCOMPARE(m_window->geometry(), QRect(70, 100, 430, 300));
    }

    // The style sheet paints a QtWidgetBase by its class name.
    void styleSheetPaintsTheBackground()
    {
        m_window->setStyleSheet(QStringLiteral("QtMainWindow { background: #123456; border: none; }"));
        const QImage image = m_window->grab().toImage();
        QCOMPARE(QColor(image.pixel(200, 150)), QColor(QStringLiteral("#123456")));
    }
};

QTEST_MAIN(TestQtMainWindow)
#include "tst_qtmainwindow.moc"
