#pragma once

#include <QWidget>

// A plain widget that lets the application style sheet paint its background,
// border and radius (by class or object name), which a bare QWidget subclass
// does not do by itself.
class QtWidgetBase : public QWidget
{
    Q_OBJECT
public:
    explicit QtWidgetBase(QWidget *parent = nullptr);
    ~QtWidgetBase() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
