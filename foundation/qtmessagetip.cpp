#include "qtmessagetip.h"

#include "lazysingleton.h"
#include "palette.h"

#include "appenvironment.h"

#include <QAtomicPointer>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
QAtomicPointer<QtMessageTip> s_tip;

constexpr char kToastOutline[] = "#797979";
constexpr char kBubbleFill[] = "#f03e10";
constexpr int kFontPixelSize = 13;
constexpr int kRadius = 5;
} // namespace

QtMessageTip *QtMessageTip::instance()
{
    return lazySingleton(s_tip, [] { return new QtMessageTip; });
}

QtMessageTip::QtMessageTip(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A notice must not take the keyboard from the window the user types in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_font.setFamily(g_appFontFamily);
    m_font.setPixelSize(kFontPixelSize);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QtMessageTip::sltTimeOut);
}

QtMessageTip::~QtMessageTip()
{
    // The main window deletes the tip at exit; a later instance() makes a new one.
    s_tip.testAndSetOrdered(this, nullptr);
}

void QtMessageTip::setMainWidget(QWidget *window)
{
    if (window)
        m_anchor = window;
}

QSize QtMessageTip::sizeHint() const
{
    return QSize(120, 40);
}

void QtMessageTip::fitToText()
{
    const QFontMetrics metrics(m_font);
    resize(metrics.horizontalAdvance(m_text) + 20, metrics.height() + 25);
}

void QtMessageTip::showMessage(const QString &text, int milliseconds)
{
    if (isVisible())
        hide();
    m_look = Toast;
    m_text = text;
    update();
    fitToText();
    if (m_anchor) {
        // On the screen, so that any widget can be the anchor, not only a window.
        const QPoint origin = m_anchor->mapToGlobal(QPoint(0, 0));
        move(origin.x() + (m_anchor->width() - width()) / 2, origin.y() + (m_anchor->height() - height()) / 2);
    }
    update();
    show();
    if (milliseconds <= kMinTimedMs)
        return;
    m_timer->stop();
    m_timer->start(milliseconds);
}

void QtMessageTip::showTip(const QString &text, const QPoint &position)
{
    if (text.isEmpty())
        return;
    m_look = Bubble;
    m_text = text;
    fitToText();
    move(position);
    update();
    show();
    // Its own one-shot: later messages neither cancel nor restart it.
    QTimer::singleShot(kBubbleMs, this, &QWidget::hide);
}

void QtMessageTip::sltTimeOut()
{
    m_text.clear();
    update();
    hide();
}

void QtMessageTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);
    const int w = width();
    const int h = height();
    painter.save();
    if (m_look == Toast) {
        const QRect box(2, 2, w - 4, h - 4);
        painter.setPen(QPen(QColor(QLatin1String(kToastOutline)), 1));
        painter.setBrush(QColor(QLatin1String(Palette::kPanel)));
        painter.drawRoundedRect(box, kRadius, kRadius);
        painter.setPen(QColor(g_textColor));
        painter.drawText(box, Qt::AlignCenter, m_text);
    } else {
        const QRect box(1, 10, w - 2, h - 10);
        QPainterPath path;
        path.addRoundedRect(box, kRadius, kRadius);
        QPolygonF arrow;
        arrow << QPointF(box.left() + 10, box.top()) << QPointF(box.left() + 15, box.top() - 8)
              << QPointF(box.left() + 20, box.top());
        path.addPolygon(arrow);
        path.setFillRule(Qt::WindingFill);
        painter.setPen(Qt::NoPen);
        painter.fillPath(path, QColor(QLatin1String(kBubbleFill)));
        painter.setPen(QColor(QLatin1String(Palette::kWhite)));
        painter.drawText(box, Qt::AlignCenter, m_text);
    }
    painter.restore();
}
