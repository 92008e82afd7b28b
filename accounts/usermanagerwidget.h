#pragma once

#include <QWidget>

// The user badge in the main window's title bar. Placeholder until the
// sign-in windows exist: shows "请登录" and signs nobody in.
class UserManagerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit UserManagerWidget(QWidget *parent = nullptr);
    ~UserManagerWidget() override;

    QSize sizeHint() const override;

    // Signs the remembered user in again; returns when that has ended.
    void autoLogin();

public slots:
    void Logout();

protected:
    void paintEvent(QPaintEvent *event) override;
};
