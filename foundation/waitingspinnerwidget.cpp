/*
 * Builds the spinner from a QTimer whose timeout calls rotate(), which moves the lit line forward
 * and asks for a repaint. paintEvent then draws every line around the centre, shading each by its
 * distance from the lit one. Setters that change the geometry recompute the fixed size, and
 * setters that change the speed or the line count recompute the timer interval. Colour, roundness
 * and fade setters only store their value, so the change shows at the next paint.
 */
#include "waitingspinnerwidget.h"

#include "spinnermath.h"

#include <QPainter>
#include <QTimer>

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget *parent, bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent)
    , m_turnsPerSecond(SpinnerMath::kDefaultTurnsPerSecond)
    , m_lineCount(SpinnerMath::kDefaultLineCount)
    , m_timer(new QTimer(this))
    , m_centerOnParent(centerOnParent)
    , m_disableParentWhenSpinning(disableParentWhenSpinning)
{
    connect(m_timer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
    // Size and interval come from the defaults here, and hide() keeps the widget invisible until
    // start().
    updateSize();
    updateTimer();
    hide();
}

WaitingSpinnerWidget::~WaitingSpinnerWidget() = default;

void WaitingSpinnerWidget::setColor(const QColor &color)
{
    m_color = color;
}

void WaitingSpinnerWidget::setCornerRoundness(double percent)
{
    m_cornerRoundness = percent;
}

void WaitingSpinnerWidget::setMinimumTrailOpacity(double percent)
{
    m_minimumTrailOpacity = percent;
}

void WaitingSpinnerWidget::setTrailFade(double percent)
{
    m_trailFade = percent;
}

void WaitingSpinnerWidget::setTurnsPerSecond(double turnsPerSecond)
{
    m_turnsPerSecond = SpinnerMath::validTurnsPerSecond(turnsPerSecond);
    updateTimer();
}

void WaitingSpinnerWidget::setLineCount(int lineCount)
{
    m_lineCount = SpinnerMath::validLineCount(lineCount);
    // The old lit index may be at or past the new count, so it restarts at 0.
    m_currentLine = 0;
    updateTimer();
}

void WaitingSpinnerWidget::setLineLength(int pixels)
{
    m_lineLength = pixels;
    // The side depends on both the radius and the length, so any of the three geometry setters
    // refits it.
    updateSize();
}

void WaitingSpinnerWidget::setLineWidth(int pixels)
{
    m_lineWidth = pixels;
    updateSize();
}

void WaitingSpinnerWidget::setInnerRadius(int pixels)
{
    m_innerRadius = pixels;
    updateSize();
}

int WaitingSpinnerWidget::timerPeriod() const
{
    return m_timer->interval();
}

bool WaitingSpinnerWidget::isTimerActive() const
{
    return m_timer->isActive();
}

void WaitingSpinnerWidget::start()
{
    // The spinner is placed before show(), so its first frame already sits in the right spot.
    updatePosition();
    m_spinning = true;
    show();
    setParentEnabled(false);
    if (!m_timer->isActive()) {
        m_timer->start();
        m_currentLine = 0;
    }
}

void WaitingSpinnerWidget::stop()
{
    m_spinning = false;
    hide();
    setParentEnabled(true);
    if (m_timer->isActive()) {
        m_timer->stop();
        m_currentLine = 0;
    }
}

void WaitingSpinnerWidget::rotate()
{
    // With 20 lines, step 19 goes to 20 and wraps to 0.
    if (++m_currentLine >= m_lineCount)
        m_currentLine = 0;
    update();
}

void WaitingSpinnerWidget::setParentEnabled(bool enabled)
{
    if (parentWidget() && m_disableParentWhenSpinning)
        parentWidget()->setEnabled(enabled);
}

void WaitingSpinnerWidget::updateSize()
{
    const int side = SpinnerMath::fixedSide(m_innerRadius, m_lineLength);
    setFixedSize(side, side);
}

void WaitingSpinnerWidget::updateTimer()
{
    m_timer->setInterval(SpinnerMath::timerPeriod(m_lineCount, m_turnsPerSecond));
}

void WaitingSpinnerWidget::updatePosition()
{
    if (parentWidget() && m_centerOnParent)
        move(parentWidget()->width() / 2 - width() / 2, parentWidget()->height() / 2 - height() / 2);
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent *)
{
    updatePosition();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Keeps the lit index below m_lineCount before each line's distance is measured against it.
    if (m_currentLine >= m_lineCount)
        m_currentLine = 0;
    painter.setPen(Qt::NoPen);
    // Each line spans innerRadius to innerRadius + lineLength from the centre; with the defaults,
    // 10 to 20 px from a centre at (20, 20).
    const int centre = m_innerRadius + m_lineLength;
    for (int i = 0; i < m_lineCount; ++i) {
        painter.save();
        painter.translate(centre, centre);
        painter.rotate(360.0 * i / m_lineCount);
        painter.translate(m_innerRadius, 0);
        const int distance = SpinnerMath::lineDistance(m_currentLine, i, m_lineCount);
        painter.setBrush(SpinnerMath::trailColor(m_color, distance, m_lineCount, m_trailFade, m_minimumTrailOpacity));
        // The rectangle is centred on the ray: a width of 2 gives y from -1 to 1, and a roundness
        // of 100 percent fully rounds the ends.
        painter.drawRoundedRect(QRect(0, -(m_lineWidth / 2), m_lineLength, m_lineWidth), m_cornerRoundness,
                                m_cornerRoundness, Qt::RelativeSize);
        painter.restore();
    }
}
