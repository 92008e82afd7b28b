#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QStackedWidget;
class QTimer;

// The ids of the third-party sign-in buttons, passed on by signalThridLogin.
enum ThirdLoginType {
    WeChatLogin = 0,
    QQLogin = 1,
    GithubLogin = 2,
};

// Signs a user in with a forum account: sends the name and the MD5 of the
// password to the forum (deployment().forumHost, TLS verified as usual),
// remembers the user in USERINFO for automatic sign-in, sets g_isLoggedIn and
// reports a result text. Also offers the registration page, "忘记密码?", the
// AutoLogin option (written at once) and the WeChat, QQ and GitHub buttons.
//
// The owner (the user badge) shows it modally, or through autoLogin(). After
// a success it is the owner's to hide and release: signalLoginResult may be
// emitted while the dialog runs its own modal loop, so release it with
// deleteLater.
//
// One request at a time: while one is on its way, and after a success until
// the user has been stored and reported, the sign-in button and Return do
// nothing. A request that has no reply after requestTimeout() is
// abandoned, so the dialog is usable again.
class QtLoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QtLoginDialog(QWidget *parent = nullptr);
    ~QtLoginDialog() override;

    // Sends the stored hash of name unchanged, then runs the dialog modally;
    // returns when it closes. A success stores nothing; a refusal leaves the
    // dialog open with the forum's message.
    void autoLogin(const QString &name, const QString &passwordHash);

    bool requestInFlight() const { return inFlight; }

    // 30 s unless a test sets less. A new limit also applies to a request
    // on its way, counted from the call.
    int requestTimeout() const { return m_requestTimeoutMs; }
    void setRequestTimeout(int milliseconds);

    static constexpr int kWidth = 225;
    static constexpr int kHeight = 336;
    static constexpr int kRequestTimeoutMs = 30000;
    // Between a success reply and storing the user and reporting.
    static constexpr int kCheckOkDelayMs = 500;
    // Immediate repeats after a reply holding only "CDATA".
    static constexpr int kMaxRetries = 3;

signals:
    void signalLoginResult(const QString &text);
    void signalThridLogin(int type);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void SltBtnRegisterChangeClicked();
    void SltBtnLoginClicked();
    void SltGetPassword();
    void SltNetmanagerFinished(QNetworkReply *reply);
    void SltLoginCheckOk();
    void SltAutoLoginClicked(bool checked);
    void SltThirdLoginClicked(int type);

private:
    void initWidget();
    QWidget *makeLoginPage();
    void prefillRememberedUser();
    // The sign-in button's work; retry tells a repeat after "CDATA" from a press.
    void login(bool retry);
    void sendLoginRequest(const QString &name, const QString &passwordHash);
    void showFieldTip(QLineEdit *field, const QString &text);

    QStackedWidget *m_stack = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_autoLogin = nullptr;
    QString m_resultText;
    QNetworkAccessManager *m_network = nullptr;
    bool inFlight = false;
    bool passwordIsHash = false;
    // A success reply came and its check-ok step has not yet run: what it
    // stores is what that request sent, so no new request may replace it.
    bool m_checkOkPending = false;

    // What the request on its way was sent with; stored on success, so a
    // field edited while the reply travels cannot put an unchecked password
    // into USERINFO.
    QString m_sentName;
    QString m_sentHash;
    bool m_sentTyped = false; // the hash was made from a typed password
    int m_sentPasswordLength = 0;

    int m_retries = 0;
    int m_requestTimeoutMs = kRequestTimeoutMs;
    QTimer *m_requestTimer = nullptr;
};
