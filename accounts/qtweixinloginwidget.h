#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// WeChat sign-in through the forum's OAuth plugin, without a web view: every
// showing makes a new six-digit pairing code, shows the plugin's sign-in
// address with it as a QR code and asks the plugin 2000 ms after the show and
// after each negative reply whether the code has been scanned. A reply with a
// user shows "扫码成功" and accepts 1000 ms later, setting g_isLoggedIn as it
// accepts; hidden in that second, the window ends Rejected and the flag stays
// as it was. A reply that is not JSON ends the polling until the next
// showing; hiding the window ends it too, and replies that come after the
// hide (or for an older code) are ignored. A poll without a whole reply after
// kPollTimeoutMs is abandoned and polling goes on, the next poll 2000 ms
// later. The title bar's close button hides the window (Rejected).
// Made for one sign-in: the badge runs it modally and deletes it.
class QtWeixinLoginWidget : public QDialog
{
    Q_OBJECT
public:
    explicit QtWeixinLoginWidget(QWidget *parent = nullptr);
    ~QtWeixinLoginWidget() override;

    // The WeChat name followed by "(微信扫码)" after a sign-in; empty before.
    QString userInfo() const { return m_userText; }
    // The pairing code of the QR code on show; empty before the first show.
    QString pairingCode() const { return rd; }
    bool isSignedIn() const { return m_success; }
    bool isPolling() const;
    // A sign-in reply came and the window accepts when kAcceptDelayMs are up.
    bool isAccepting() const;

    static constexpr int kPollIntervalMs = 2000;
    static constexpr int kAcceptDelayMs = 1000;
    // A few seconds more than the forum needs for its three short values.
    static constexpr int kPollTimeoutMs = 8000;

    // For polls sent from now on; tests shorten it.
    void setPollTimeout(int milliseconds) { m_pollTimeoutMs = milliseconds; }
    int pollTimeout() const { return m_pollTimeoutMs; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void SltNetmanagerFinished(QNetworkReply *reply);
    void SltCheckWexinLogin();

private:
    void refreshQrCode();
    void acceptSignIn();

    QPixmap m_qrPixmap;
    bool m_success = false;
    QString m_userText;
    QString rd;
    QNetworkAccessManager *m_network = nullptr;
    QTimer *m_pollTimer = nullptr;
    // Single-shot; stopped by the hide, so a closed window never accepts later.
    QTimer *m_acceptTimer = nullptr;
    int m_pollTimeoutMs = kPollTimeoutMs;
};
