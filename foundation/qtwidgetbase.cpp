/*
 * Paints through the style's PE_Widget primitive, which is where a style sheet draws the
 * background, border and radius.
 */
#include "qtwidgetbase.h"

#include <QPainter>
#include <QStyleOption>

QtWidgetBase::QtWidgetBase(QWidget *parent)
    : QWidget(parent)
{
}

QtWidgetBase::~QtWidgetBase() = default;

void QtWidgetBase::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
