/*
 * Base widget for row lists painted by hand. It tracks the pointer, remembers the hovered row's id
 * and the hot zones painted for that row, and draws a centred message when empty. setHoverId drops
 * the hot zones whenever the hovered row changes and calls hoverChanged, which here only repaints.
 * Leaving the widget sets the hover to -1.
 */
#include "paintedrowview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

PaintedRowView::PaintedRowView(QWidget *parent)
    : QWidget(parent)
{
    // Mouse tracking delivers pointer moves without a pressed button, so the hover can follow the
    // pointer.
    setMouseTracking(true);
}

void PaintedRowView::embed(QWidget *outer, PaintedRowView *view)
{
    auto *scrollArea = new QScrollArea(outer);
    scrollArea->setStyleSheet(QStringLiteral("QScrollArea{border: none; background-color: transparent;}"));
    // A resizable widget lets the view take the scroll area's width.
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(view);
    auto *layout = new QHBoxLayout(outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollArea);
}

void PaintedRowView::setEmptyText(const QString &text, const QString &colourName)
{
    m_emptyText = text;
    m_emptyTextColour = colourName;
    update();
}

void PaintedRowView::setHoverId(int id)
{
    // Returning on an unchanged id keeps the hot zones and avoids a repaint.
    if (id == m_hoverId)
        return;
    const int previous = m_hoverId;
    m_hoverId = id;
    m_hotZones.clear();
    hoverChanged(previous, id);
}

void PaintedRowView::hoverChanged(int, int)
{
    update();
}

void PaintedRowView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHoverId(-1);
}

int PaintedRowView::hotZoneAt(const QPoint &pos) const
{
    // Returns the key of the first zone, in iteration order, that contains pos, or -1 when none
    // does.
    for (auto it = m_hotZones.cbegin(); it != m_hotZones.cend(); ++it) {
        if (it.value().contains(pos))
            return it.key();
    }
    return -1;
}

void PaintedRowView::paintEmptyText(QPainter &painter) const
{
    painter.setPen(QColor(m_emptyTextColour));
    painter.drawText(rect(), Qt::AlignCenter, m_emptyText);
}
