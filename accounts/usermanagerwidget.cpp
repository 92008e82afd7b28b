#include "usermanagerwidget.h"

#include <QPainter>

UserManagerWidget::UserManagerWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumWidth(60);
}

UserManagerWidget::~UserManagerWidget() = default;

QSize UserManagerWidget::sizeHint() const
{
    return QSize(100, 26);
}

void UserManagerWidget::autoLogin()
{
}

void UserManagerWidget::Logout()
{
}

void UserManagerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(0xf2, 0xf2, 0xf2));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("请登录"));
}
