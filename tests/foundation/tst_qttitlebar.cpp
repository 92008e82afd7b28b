/*
 * Tests QtTitleBar inside a real top-level window, set up by `makeWindow` the way the program sets
 * one up: the bar sits at the top of a vertical layout with 1-pixel margins. Each test builds a
 * fresh window, and `cleanup` destroys it, which also destroys the bar it owns. Buttons are found
 * by object name, except for the maximise button, which is the only one without a name. The tests
 * cover which buttons each bar type shows and their order, double-click maximising, dragging by
 * the title, resizing through the top edge over the bar, pinning on top without hiding or
 * recreating the window, and the signal sent by close.
 */
#include "appenvironment.h"
#include "iconglyphs.h"
#include "qtmainwindow.h"
#include "qttitlebar.h"

#include <QDialog>
#include <QHoverEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

namespace {
// Counts the hide events a window receives.
class HideCounter : public QObject
{
public:
    // Counts only Hide events; `eventFilter` returns false, so every event still reaches the
    // window.
    int hides = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

// The one-character text a title-bar button shows for a glyph code.
QString glyphText(char16_t glyph)
{
    return QString(QChar(glyph));
}
} // namespace

class TestQtTitleBar : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Owns the window under test; `m_bar` is a child of that window, so it is only a borrowed
    // pointer and is cleared in `cleanup`.
    QScopedPointer<QWidget> m_window;
    QtTitleBar *m_bar = nullptr;

    // Start geometry that the drag and resize checks count from; for example, raising the top edge
    // by 20 gives (200, 130, 500, 320).
    static constexpr QRect kStart{200, 150, 500, 300};

    // A window built as the program builds one: the bar at the top of its layout.
    template<typename Window>
    void makeWindow(int type)
    {
        m_window.reset(new Window);
        // The bar type passed here decides which buttons the bar shows.
        m_bar = new QtTitleBar(m_window.data(), type);
        m_bar->setTitle(QStringLiteral("Korvan"));
        auto *layout = new QVBoxLayout(m_window.data());
        // The 1-pixel margin puts the bar's top one pixel below the window's top, inside the
        // window's top resize zone.
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        layout->addWidget(m_bar);
        layout->addStretch(1);
        m_window->setGeometry(kStart);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
    }

    QToolButton *button(const char *name) const
    {
        return m_bar->findChild<QToolButton *>(QLatin1String(name));
    }
    // The maximise button is identified by being the only QToolButton without an object name.
    QToolButton *maxButton() const
    {
        for (QToolButton *b : m_bar->findChildren<QToolButton *>()) {
            if (b->objectName().isEmpty())
                return b;
        }
        return nullptr;
    }
    QLabel *titleLabel() const { return m_bar->findChild<QLabel *>(QStringLiteral("winTitle")); }

    // Sends the move straight to the widget with the given held buttons, so a drag can be
    // simulated without moving the real cursor.
    static void sendMove(QWidget *target, const QPoint &global, Qt::MouseButtons buttons)
    {
        // The position is given both local to the target and global, because dragging works from
        // global coordinates.
        QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
    }

    void cleanup()
    {
        // Destroying the window also destroys its bar, so each test starts with a fresh window.
        m_window.reset();
        m_bar = nullptr;
    }

    void dialogBarShowsCloseOnly()
    {
        makeWindow<QDialog>(QtTitleBar::DialogTitle);
        QVERIFY(button("btnClose")->isVisible());
        QVERIFY(!button("btnTop")->isVisible());
        QVERIFY(!button("btnMin")->isVisible());
        QVERIFY(!maxButton()->isVisible());
        QVERIFY(titleLabel()->isVisible());

        // A dialog bar ignores a double-click on its title, so the maximise glyph is unchanged.
        QTest::mouseDClick(titleLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!m_window->isMaximized());
        QCOMPARE(maxButton()->text(), glyphText(Glyph::Maximize));
    }

    void mainBarButtons()
    {
        makeWindow<QtMainWindow>(QtTitleBar::MainWindowTitle);
        // Listed in their expected left-to-right order, which the loop checks against each
        // button's x.
        const QList<QToolButton *> buttons{button("btnTop"), button("btnMin"), maxButton(), button("btnClose")};
        const QStringList tips{QStringLiteral("置顶窗口"), QStringLiteral("最小化窗口"), QStringLiteral("最大化"),
                               QStringLiteral("关闭")};
        const QList<char16_t> glyphs{Glyph::Pin, Glyph::Minimize, Glyph::Maximize, Glyph::Close};
        // The first button must start to the right of the title label.
        int lastX = titleLabel()->geometry().right();
        for (int i = 0; i < buttons.size(); ++i) {
            QToolButton *b = buttons.at(i);
            QVERIFY(b && b->isVisible());
            QVERIFY2(b->x() > lastX, "pin, minimise, maximise, close from left to right after the title");
            lastX = b->x();
            QCOMPARE(b->toolTip(), tips.at(i));
            QCOMPARE(b->text(), glyphText(glyphs.at(i)));
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            // Only the pin button, index 0, is checkable.
            QCOMPARE(b->isCheckable(), i == 0);
        }
        // The close button ends on the bar's last pixel column.
        QCOMPARE(button("btnClose")->geometry().right(), m_bar->width() - 1);
    }

    void doubleClickTogglesMaximised()
    {
        makeWindow<QtMainWindow>(QtTitleBar::MainWindowTitle);
        // A right-button double-click must not maximise.
        QTest::mouseDClick(titleLabel(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!m_window->isMaximized());

        QTest::mouseDClick(titleLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(m_window->isMaximized());
        QCOMPARE(maxButton()->text(), glyphText(Glyph::Restore));
        // After maximising, the button shows the restore glyph and the restore tooltip.
        QCOMPARE(maxButton()->toolTip(), QStringLiteral("还原窗口"));

        QTest::mouseDClick(titleLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!m_window->isMaximized());
        QCOMPARE(maxButton()->text(), glyphText(Glyph::Maximize));
        // After a restore, the tooltip is a different string from the one the button starts with
        // (see the `tips` list).
        QCOMPARE(maxButton()->toolTip(), QStringLiteral("最大化窗口"));

        // A single click on the maximise button does the same as a double-click on the title.
        QTest::mouseClick(maxButton(), Qt::LeftButton);
        QVERIFY(m_window->isMaximized());
        QCOMPARE(maxButton()->toolTip(), QStringLiteral("还原窗口"));
    }

    void minimiseButton()
    {
        makeWindow<QtMainWindow>(QtTitleBar::MainWindowTitle);
        QTest::mouseClick(button("btnMin"), Qt::LeftButton);
        QVERIFY(m_window->isMinimized());
    }

    void dragByTheTitle()
    {
        makeWindow<QtMainWindow>(QtTitleBar::MainWindowTitle);
        QLabel *title = titleLabel();
        // The grip is 5 pixels into the title at half its height, well below the top resize zone.
        const QPoint grip(5, title->height() / 2);
        const QPoint start = m_window->pos();

        // Moving over the bar without a press never moves the window.
        sendMove(title, title->mapToGlobal(grip) + QPoint(30, 30), Qt::NoButton);
        QCOMPARE(m_window->pos(), start);

        // The drag starts with a left press on the title; each move shifts the window by the
        // mouse's offset from the press point.
        QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, grip);
        sendMove(title, title->mapToGlobal(grip) + QPoint(40, 25), Qt::LeftButton);
        // An offset of (40, 25) moves the window by exactly (40, 25) and leaves its size
        // unchanged.
        QCOMPARE(m_window->pos(), start + QPoint(40, 25));
        QCOMPARE(m_window->size(), kStart.size());

        QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, grip);
        sendMove(title, title->mapToGlobal(grip) + QPoint(10, 10), Qt::NoButton);
        // After the release, moving without a button leaves the window where the drag put it.
        QCOMPARE(m_window->pos(), start + QPoint(40, 25));

        // Only the left button drags.
        QTest::mousePress(title, Qt::RightButton, Qt::NoModifier, grip);
        sendMove(title, title->mapToGlobal(grip) + QPoint(10, 10), Qt::RightButton);
        QCOMPARE(m_window->pos(), start + QPoint(40, 25));
        QTest::mouseRelease(title, Qt::RightButton, Qt::NoModifier, grip);
    }

    // The window's top resize zone lies over the bar: a press there resizes
    // the window instead of dragging it.
    void topEdgeOverTheBarResizes()
    {
        makeWindow<QtMainWindow>(QtTitleBar::MainWindowTitle);
        // A point 3 pixels below the window's top, at x 250, converted into the bar's own
        // coordinates.
        const QPoint edge = m_bar->mapFrom(m_window.data(), QPoint(250, 3));
        const QPoint global = m_bar->mapToGlobal(edge);
        QTest::mousePress(m_bar, Qt::LeftButton, Qt::NoModifier, edge);
        // Moves the mouse 20 pixels up while the left button is held.
        sendMove(m_bar, global + QPoint(0, -20), Qt::LeftButton);
        // The hover event carries the new and old positions in window coordinates, and is sent to
        // the window, which does the resizing.
        QHoverEvent hover(QEvent::HoverMove, m_window->mapFromGlobal(global + QPoint(0, -20)),
                          m_window->mapFromGlobal(global));
        QApplication::sendEvent(m_window.data(), &hover);
        // The top edge goes from 150 to 130 and the height from 300 to 320; x and width stay the
        // same.
        QCOMPARE(m_window->geometry(), QRect(200, 130, 500, 320));
        QTest::mouseRelease(m_bar, Qt::LeftButton, Qt::NoModifier, edge);
    }

    void pinKeepsTheWindowShownAndInPlace()
    {
        makeWindow<QtMainWindow>(QtTitleBar::MainWindowTitle);
        HideCounter counter;
        m_window->installEventFilter(&counter);
        const QRect before = m_window->geometry();
        // Saving the native id lets the test check that pinning reuses the same native window.
        const WId native = m_window->winId();
        QToolButton *pin = button("btnTop");

        QTest::mouseClick(pin, Qt::LeftButton);
        QVERIFY(pin->isChecked());
        QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
        // The hint must also reach the QWindow, not only the widget's own flag set.
        QVERIFY(m_window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        // Pinning keeps the frameless hint that the window already had.
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);

        QTest::mouseClick(pin, Qt::LeftButton);
        QVERIFY(!pin->isChecked());
        QVERIFY(!(m_window->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!(m_window->windowHandle()->flags() & Qt::WindowStaysOnTopHint));

        QVERIFY(m_window->isVisible());
        // QWidget::setWindowFlags normally hides a window, so these checks require the pin to
        // change the hint with no hide, no move and no new native window.
        QCOMPARE(counter.hides, 0);
        QCOMPARE(m_window->geometry(), before);
        QCOMPARE(m_window->winId(), native);
    }

    void closeOnlyEmits()
    {
        makeWindow<QtMainWindow>(QtTitleBar::MainWindowTitle);
        // Close only reports the request: the window stays visible, and the owner decides what to
        // do.
        QSignalSpy closed(m_bar, &QtTitleBar::signalCloseWindow);
        QTest::mouseClick(button("btnClose"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(m_window->isVisible());
    }

    void nullLogoHidesIt()
    {
        makeWindow<QDialog>(QtTitleBar::DialogTitle);
        // The test treats the bar's first QLabel child as the logo and checks that it is not the
        // title.
        auto *logo = m_bar->findChildren<QLabel *>().first();
        QVERIFY(logo != titleLabel());
        logo->setPixmap(QPixmap(22, 22)); // the picture the resources give every bar
        // Activating the layout applies the new geometry now, without waiting for the event loop.
        m_bar->layout()->activate();
        const int logoX = logo->x();
        QVERIFY(titleLabel()->x() > logoX);

        m_bar->setLogo(QPixmap());
        m_bar->layout()->activate();
        QVERIFY(!logo->isVisible());
        // Once the logo is hidden, the title moves left into the spot the logo had.
        QCOMPARE(titleLabel()->x(), logoX);
    }

    void contentLayoutGoesBetweenTitleAndButtons()
    {
        makeWindow<QtMainWindow>(QtTitleBar::MainWindowTitle);
        auto *content = new QHBoxLayout;
        auto *badge = new QLabel(QStringLiteral("user"));
        content->addStretch(1);
        content->addWidget(badge);
        // `setContentLayout` places the layout in a container widget, which is the badge's parent.
        m_bar->setContentLayout(content);
        m_bar->layout()->activate();
        // Polls because the badge becomes visible only once its container has been shown.
        QTRY_VERIFY(badge->isVisible());
        const QRect area = badge->parentWidget()->geometry();
        // The container sits strictly between the title label and the pin button.
        QVERIFY(area.left() > titleLabel()->geometry().right());
        QVERIFY(area.right() < button("btnTop")->x());
    }
};

QTEST_MAIN(TestQtTitleBar)
#include "tst_qttitlebar.moc"
