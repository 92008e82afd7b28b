#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QtLoginDialog;

// The user badge in the main window's title bar: a glyph and the signed-in
// user's text, or "请登录". A left click opens the sign-in dialog while nobody
// is signed in, else a menu with "退出登录". It owns the sign-in dialog and
// starts the WeChat, QQ and GitHub windows when the dialog asks for them.
// Opens the user database (korvanconfig.db in the installation directory)
// when it is built. GUI thread only.
class UserManagerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit UserManagerWidget(QWidget *parent = nullptr);
    ~UserManagerWidget() override;

    QSize sizeHint() const override;

    // Signs the remembered forum user in again when the setting AutoLogin is
    // true and a user with a stored password hash is remembered; returns at
    // once otherwise. Runs the sign-in dialog modally, so it returns only when
    // that has closed (signed in, closed by the user, or another service
    // chosen).
    void autoLogin();

    // The text shown beside the glyph; empty while nobody is signed in.
    QString userText() const { return m_userText; }
    QChar glyph() const { return m_glyph; }
    // The kept sign-in dialog, if any (tests).
    QtLoginDialog *loginDialog() const;

    static constexpr char kLogoutText[] = "退出登录";
    static constexpr int kMessageMs = 2000;

public slots:
    // Ends the sign-in: all cookies of the web engine's default profile go
    // (the browser window's and the QQ and GitHub sign-ins' too), the badge
    // shows "请登录" again and says so. USERINFO keeps the user, so AutoLogin
    // signs them in again at the next start.
    void Logout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void SltMenuTriggled(QAction *action);
    void SltLoginResult(const QString &text);
    void SltThirdLogin(int type);

private:
    void ensureLoginDialog();

    QChar m_glyph;
    QString m_userText;
    QMenu *m_menu = nullptr;
    // Guarded: the dialog is released with deleteLater.
    QPointer<QtLoginDialog> m_loginDialog;
};
