#include "usermanagerwidget.h"

#include "appenvironment.h"
#include "badgelayout.h"
#include "iconglyphs.h"
#include "iconhelper.h"
#include "palette.h"
#include "qtgithubloginwidget.h"
#include "qtlogindialog.h"
#include "qtmessagetip.h"
#include "qtqqloginwidget.h"
#include "qtsqlitemanager.h"
#include "qtweixinloginwidget.h"
#include "webengine.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {
constexpr char kSignedOutText[] = "请登录";
constexpr char kWelcomeText[] = "欢迎您回来，系统登录成功!";
constexpr char kLoggedOutText[] = "已退出当前用户，欢迎再次使用!";

// The text beside the glyph is measured in the application font at this size.
QFont badgeFont(const QFont &base)
{
    QFont font(base);
    font.setPixelSize(BadgeLayout::kTextPixelSize);
    return font;
}

// Runs a sign-in window modally; its user text when it accepted, else a null
// string. The window goes once its run has returned.
template <typename Window, typename Run>
QString runSignInWindow(QWidget *parent, Run run)
{
    QPointer<Window> window = new Window(parent);
    const int result = run(window.data());
    if (!window) // its parent went while it ran
        return QString();
    const QString text = result == QDialog::Accepted ? window->userInfo() : QString();
    delete window.data();
    return text;
}
} // namespace

UserManagerWidget::UserManagerWidget(QWidget *parent)
    : QWidget(parent)
    , m_glyph(QChar(Glyph::User1))
{
    setCursor(Qt::PointingHandCursor);
    m_menu = new QMenu(this);
    m_menu->addAction(QString::fromUtf8(kLogoutText));
    connect(m_menu, &QMenu::triggered, this, &UserManagerWidget::SltMenuTriggled);

    // A store that cannot be opened only means no remembered user. It is
    // opened by its first use (automatic sign-in, the sign-in dialog), not
    // while the main window is built.
    QtSqliteManager::instance()->openDatabaseWhenUsed(g_appDirPath + QLatin1String(kUserDatabaseFileName));
    SltLoginResult(QString());
}

UserManagerWidget::~UserManagerWidget() = default;

QtLoginDialog *UserManagerWidget::loginDialog() const
{
    return m_loginDialog;
}

QSize UserManagerWidget::sizeHint() const
{
    return QSize(BadgeLayout::kWidth, BadgeLayout::kHeight);
}

void UserManagerWidget::autoLogin()
{
    if (!readSwitchSetting(kKeyAutoLogin, false))
        return;
    const QString name = QtSqliteManager::instance()->lastUserName();
    if (name.isEmpty())
        return;
    const QString hash = QtSqliteManager::instance()->userPassword(name);
    if (hash.isEmpty())
        return;
    ensureLoginDialog();
    // Keeps a pointer of its own: a success releases m_loginDialog while the
    // call still runs.
    QPointer<QtLoginDialog> dialog = m_loginDialog;
    dialog->autoLogin(name, hash);
}

void UserManagerWidget::ensureLoginDialog()
{
    if (m_loginDialog)
        return;
    m_loginDialog = new QtLoginDialog(this);
    connect(m_loginDialog, &QtLoginDialog::signalLoginResult, this, &UserManagerWidget::SltLoginResult);
    connect(m_loginDialog, &QtLoginDialog::signalThridLogin, this, &UserManagerWidget::SltThirdLogin);
}

void UserManagerWidget::SltLoginResult(const QString &text)
{
    m_userText = text;
    const int advance = QFontMetrics(badgeFont(QApplication::font())).horizontalAdvance(text);
    setMinimumWidth(BadgeLayout::minimumWidth(advance));
    update();

    if (m_loginDialog) {
        // The dialog may be the sender of this signal and may be running its
        // own modal loop: hiding ends that loop, and it is deleted only once
        // control is back in the event loop.
        QtLoginDialog *dialog = m_loginDialog;
        m_loginDialog = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
    if (!text.isEmpty())
        QtMessageTip::instance()->showMessage(QString::fromUtf8(kWelcomeText), kMessageMs);
}

void UserManagerWidget::SltThirdLogin(int type)
{
    QPointer<UserManagerWidget> self(this);
    QString text;
    char16_t glyph = 0;
    switch (type) {
    case WeChatLogin:
        text = runSignInWindow<QtWeixinLoginWidget>(this, [](QtWeixinLoginWidget *w) { return w->exec(); });
        glyph = Glyph::WeChat;
        break;
    case QQLogin:
        text = runSignInWindow<QtQQLoginWidget>(this, [](QtQQLoginWidget *w) { return w->startLogin(); });
        glyph = Glyph::QQ;
        break;
    case GithubLogin:
        text = runSignInWindow<QtGithubLoginWidget>(this, [](QtGithubLoginWidget *w) { return w->startLogin(); });
        glyph = Glyph::GitHub;
        break;
    default:
        return;
    }
    if (!self || text.isNull())
        return;
    m_glyph = QChar(glyph);
    SltLoginResult(text);
}

void UserManagerWidget::SltMenuTriggled(QAction *action)
{
    if (action->text() == QString::fromUtf8(kLogoutText))
        Logout();
}

void UserManagerWidget::Logout()
{
    // Starts the web engine when no page has yet: its stored cookies (the
    // QQ and GitHub sign-ins) outlive the program.
    if (WebEngine *engine = WebEngine::instance())
        engine->deleteAllCookies();
    g_isLoggedIn = false;
    m_glyph = QChar(Glyph::User1);
    SltLoginResult(QString());
    QtMessageTip::instance()->showMessage(QString::fromUtf8(kLoggedOutText), kMessageMs);
}

void UserManagerWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_userText.isEmpty()) {
        ensureLoginDialog();
        QPointer<QtLoginDialog> dialog = m_loginDialog;
        dialog->exec();
        return;
    }
    m_menu->exec(mapToGlobal(rect().bottomRight()));
}

void UserManagerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QString colour = g_isLoggedIn ? g_highlightColor : QLatin1String(Palette::kMutedText);
    IconHelper::instance()->drawGlyph(&painter, colour, m_glyph, BadgeLayout::kGlyphPixelSize,
                                      BadgeLayout::glyphRect(size()));
    painter.setFont(badgeFont(painter.font()));
    painter.setPen(QColor(g_textColor));
    painter.drawText(BadgeLayout::textRect(size()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_userText.isEmpty() ? QString::fromUtf8(kSignedOutText) : m_userText);
}
