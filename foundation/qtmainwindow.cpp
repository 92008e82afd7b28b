#include "qtmainwindow.h"

#include <QHoverEvent>
#include <QMouseEvent>

namespace {
class WidgetGeometry : public ResizableWindow
{
public:
    explicit WidgetGeometry(QWidget *widget) : m_widget(widget) {}
    QRect geometry() const override { return m_widget->geometry(); }
    QSize minimumSize() const override { return m_widget->minimumSize(); }
    void setGeometry(const QRect &rect) override { m_widget->setGeometry(rect); }

private:
    QWidget *m_widget;
};
} // namespace

QtMainWindow::QtMainWindow(QWidget *parent)
    : QtWidgetBase(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_MouseTracking);
    installEventFilter(this);
    // Hover moves carry the pointer position also while a button is held,
    // over children and, with the press's mouse grab, outside the window.
    setAttribute(Qt::WA_Hover);
}

QtMainWindow::~QtMainWindow() = default;

void QtMainWindow::setPadding(int padding)
{
    m_resizer.setBorderWidth(padding);
}

void QtMainWindow::setResizeEnable(bool resizeEnable)
{
    m_resizeEnabled = resizeEnable;
    if (!resizeEnable)
        showCursor(Qt::ArrowCursor);
}

bool QtMainWindow::isInResizeZone(const QPoint &pos) const
{
    return m_resizeEnabled && m_resizer.zoneAt(pos) != EdgeResizer::None;
}

bool QtMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::Resize:
            m_resizer.updateZones(size());
            break;
        case QEvent::MouseButtonPress:
            m_resizer.press(static_cast<QMouseEvent *>(event)->pos(), geometry());
            break;
        case QEvent::HoverMove:
            if (m_resizeEnabled)
                hoverMoved(static_cast<QHoverEvent *>(event)->pos());
            break;
        case QEvent::MouseButtonRelease:
            m_resizer.release();
            showCursor(Qt::ArrowCursor);
            break;
        default:
            break;
        }
    }
    return QtWidgetBase::eventFilter(watched, event);
}

void QtMainWindow::hoverMoved(const QPoint &pos)
{
    // The move is reported against the window before it follows the pointer,
    // so during a resize the pointer is often just outside its zone: the
    // pressed zone's cursor stays until the release.
    const EdgeResizer::Zone pressed = m_resizer.pressedZone();
    showCursor(EdgeResizer::cursorFor(pressed != EdgeResizer::None ? pressed : m_resizer.zoneAt(pos)));
    WidgetGeometry window(this);
    m_resizer.dragTo(pos, window);
}

void QtMainWindow::showCursor(Qt::CursorShape shape)
{
    // Hover moves come often; setting an unchanged cursor is not free.
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape)
        setCursor(shape);
}
