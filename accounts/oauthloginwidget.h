#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QNetworkCookie;

// What tells the QQ and the GitHub sign-in windows apart.
struct OAuthService
{
    const char *title;       // title bar
    const char *path;        // the plugin's start page on the forum
    const char *userSuffix;  // after the user name in userInfo()
    const char *startText;   // the label until a page shows
    const char *doneText;    // the label once the sign-in cookie came
    bool viewWaitsForPage;   // the view stays hidden (label shown) until a page has loaded
};

// A frameless dialog that shows the forum OAuth plugin's start page for one
// service in a web view of the engine's default profile (shared with the
// browser window) and watches that profile's cookie store: the plugin's
// sign-in cookie from the forum host (OAuthCookie) signs the user in, sets
// g_isLoggedIn and accepts. Closing the window rejects. Made for one sign-in:
// the badge runs startLogin() once and deletes the window.
class OAuthLoginWidget : public QDialog
{
    Q_OBJECT
public:
    ~OAuthLoginWidget() override;

    // Loads the start page and runs the window modally: 1 Accepted, 0 Rejected.
    int startLogin();
    // After a sign-in the user name followed by the service's suffix; empty before.
    QString userInfo() const { return m_userText; }

    // The engine view (a QWebEngineView, webengine.h).
    QWidget *webView() const { return m_view; }
    QLabel *statusLabel() const { return m_label; }

    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 600;

protected:
    OAuthLoginWidget(const OAuthService &service, QWidget *parent);

private slots:
    void SltCookieAdded(const QNetworkCookie &cookie);
    void SltWebLoadFinished(bool ok);

private:
    void takeUserFromCookie(const QByteArray &value);
    // Hides the view before startLogin when the service waits for a page.
    void showStartState();

    const OAuthService &m_service;
    QWidget *m_view = nullptr;
    QLabel *m_label = nullptr;
    QString m_userText;
    // The sign-in cookie has been read: later page loads leave the label as it is.
    bool m_cookieTaken = false;
};
