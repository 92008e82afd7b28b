/*
 * Runs one OAuth sign-in in a frameless dialog. The constructor builds the title bar, the web view
 * and a status label; startLogin points the view at the service's start page and runs exec(). Each
 * cookie added to the engine's store is checked until the plugin's sign-in cookie accepts the
 * dialog. Whether the view or the label shows depends on the service's viewWaitsForPage flag, on
 * page-load results and on m_cookieTaken.
 */
#include "oauthloginwidget.h"

#include "appenvironment.h"
#include "deployment.h"
#include "oauthcookie.h"
#include "qttitlebar.h"
#include "webengine.h"

#include <QDebug>
#include <QLabel>
#include <QNetworkCookie>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr char kLabelSheet[] = "QLabel {font: 18px; color: #333333; background-color: #ffffff;}";
constexpr char kLoadFailedText[] = "登录网页加载失败，请稍后再试!";
// The cookie came but says nobody: a failure is not shown as a success.
constexpr char kCookieFailedText[] = "登录失败，请稍后再试!";
} // namespace

OAuthLoginWidget::OAuthLoginWidget(const OAuthService &service, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(kWidth, kHeight);

    auto *titleBar = new QtTitleBar(this, QtTitleBar::DialogTitle);
    titleBar->setLogo(QPixmap());
    titleBar->setTitle(QString::fromUtf8(service.title));
    connect(titleBar, &QtTitleBar::signalCloseWindow, this, &QDialog::reject);

    // By name: the engine's types are known to its module only (webengine.h).
    if (WebEngine *engine = WebEngine::instance()) {
        m_view = engine->createView(WebEngine::PlainView, this);
        // Only services that keep the view hidden need the load result; for the others the view
        // shows from the start.
        if (service.viewWaitsForPage)
            connect(m_view, SIGNAL(loadFinished(bool)), this, SLOT(SltWebLoadFinished(bool)));
        connect(engine->cookieStore(), SIGNAL(cookieAdded(QNetworkCookie)), this,
                SLOT(SltCookieAdded(QNetworkCookie)));
    } else {
        m_view = new QWidget(this); // no page can be shown: startLogin says so
    }

    m_label = new QLabel(QString::fromUtf8(service.startText), this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QLatin1String(kLabelSheet));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_label, 1);

    showStartState();
}

OAuthLoginWidget::~OAuthLoginWidget() = default;

void OAuthLoginWidget::showStartState()
{
    m_view->setVisible(!m_service.viewWaitsForPage);
    m_label->setVisible(m_service.viewWaitsForPage);
    m_label->setText(QString::fromUtf8(m_service.startText));
}

int OAuthLoginWidget::startLogin()
{
    showStartState();
    const QUrl start(hostUrl(QStringLiteral("https"), deployment().forumHost, QLatin1String(m_service.path)));
    // setProperty returns false when the widget has no "url" property, as with the plain QWidget
    // made when there is no engine. The failure text then shows and the dialog still opens.
    if (!m_view->setProperty("url", start)) {
        m_view->hide();
        m_label->show();
        m_label->setText(QString::fromUtf8(kLoadFailedText));
    }
    return exec();
}

void OAuthLoginWidget::SltWebLoadFinished(bool ok)
{
    // Once the cookie has been read, the label holds the outcome, and a later page load must not
    // overwrite it.
    if (m_cookieTaken)
        return;
    if (!ok) {
        // Seen only while no page has loaded yet: the label is hidden after that.
        m_label->setText(QString::fromUtf8(kLoadFailedText));
        return;
    }
    m_view->show();
    m_label->hide();
}

void OAuthLoginWidget::SltCookieAdded(const QNetworkCookie &cookie)
{
    if (!OAuthCookie::isSignInCookie(cookie, deployment().forumHost))
        return;
    takeUserFromCookie(OAuthCookie::decodedValue(cookie));
}

void OAuthLoginWidget::takeUserFromCookie(const QByteArray &value)
{
    const OAuthCookie::User user = OAuthCookie::userFromValue(value);
    // Set even for a cookie without a user object, so page loads no longer swap the label back to
    // the view. SltCookieAdded does not check this flag, so further sign-in cookies are still
    // read.
    m_cookieTaken = true;
    if (user.valid) {
        m_userText = user.userName + QString::fromUtf8(m_service.userSuffix);
        g_isLoggedIn = true;
        // accept() makes the exec() in startLogin return Accepted; the label below is still
        // updated.
        accept();
    } else {
        qDebug() << "sign-in cookie without a user object";
    }
    m_view->hide();
    m_label->show();
    m_label->setText(QString::fromUtf8(user.valid ? m_service.doneText : kCookieFailedText));
}
