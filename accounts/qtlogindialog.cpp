/*
 * Runs the forum user-name sign-in and offers WeChat, QQ and GitHub sign-in buttons. A click or
 * Return calls login(), which checks the fields, lets a configured super-admin name straight in,
 * and otherwise posts the form through sendLoginRequest. SltNetmanagerFinished reads the reply: it
 * shows the forum's refusal, repeats the request a limited number of times, or schedules
 * SltLoginCheckOk, which may store the sent hash and emits signalLoginResult. inFlight and
 * m_checkOkPending keep out a second request while one is pending or a success awaits
 * confirmation. passwordIsHash says whether the password field holds a stored hash.
 */
#include "qtlogindialog.h"

#include "appenvironment.h"
#include "boundednetworkaccessmanager.h"
#include "boundedreply.h"
#include "certtrust.h"
#include "deployment.h"
#include "forumlogin.h"
#include "iconglyphs.h"
#include "iconhelper.h"
#include "qtmessagebox.h"
#include "qtmessagetip.h"
#include "qtsqlitemanager.h"
#include "qttitlebar.h"
#include "qtwebbrowser.h"
#include "systembrowser.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr char kLogoPath[] = ":/resources/images/app_logo_50.png";
constexpr int kLogoSize = 50;

constexpr char kUserNameLabel[] = "用户名";
constexpr char kPasswordLabel[] = "密  码";
constexpr char kAutoLoginText[] = "自动登录";
constexpr char kForgotText[] = "忘记密码?";
constexpr char kLoginText[] = "登  录";
constexpr char kRegisterText[] = "注  册";
constexpr char kOtherWaysTitle[] = "其他登录方式";
constexpr char kOtherWaysSheet[] =
    "QGroupBox {border: none; border-top: 1px solid #797979; font: bold 13px;} "
    "QGroupBox::title {subcontrol-origin: margin; subcontrol-position: top center; }";

constexpr char kEmptyNameTip[] = "用户名不能为空！";
constexpr char kBadPasswordTip[] = "用户密码格式不正确，请检查后再试！";
constexpr char kSuperAdminText[] = "超级管理员，欢迎您!";
constexpr char kRegisterQuestion[] =
    "自主注册将跳到Astrel论坛注册，两者账号互通，注册时请使用PC注册，暂时不支持手机。是否继续?";
constexpr char kRegisterQuestionTitle[] = "请确认";
constexpr char kRegisterPageTitle[] = "账号注册";

constexpr char kFormContentType[] = "application/x-www-form-urlencoded";

// One third-party sign-in button; its type doubles as its id in the button group, and
// SltThirdLoginClicked receives that id.
struct ThirdButton
{
    ThirdLoginType type;
    char16_t glyph;
    const char *sheet; // the button's own style sheet; null: the application's size
};
const ThirdButton kThirdButtons[] = {
    {WeChatLogin, Glyph::WeChat, nullptr},
    {QQLogin, Glyph::QQ, "font: 20px;"},
    {GithubLogin, Glyph::GitHub, "font: 23px;"},
};
constexpr int kThirdGlyphPointSize = 9;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QPushButton *makeButton(const char *label, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text(label), parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QtLoginDialog::QtLoginDialog(QWidget *parent)
    : QDialog(parent)
{
    initWidget();
}

QtLoginDialog::~QtLoginDialog() = default;

void QtLoginDialog::initWidget()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);

    auto *titleBar = new QtTitleBar(this, QtTitleBar::DialogTitle);
    titleBar->setObjectName(QStringLiteral("dialogTitle"));
    titleBar->setLogo(QPixmap());
    titleBar->setTitle(QString());
    connect(titleBar, &QtTitleBar::signalCloseWindow, this, &QDialog::reject);

    auto *logo = new QLabel(this);
    logo->setFixedSize(kLogoSize, kLogoSize);
    logo->setPixmap(QPixmap(QLatin1String(kLogoPath)));
    auto *product = new QLabel(QLatin1String(kProductName), this);
    product->setObjectName(QStringLiteral("winTitle"));
    product->setAlignment(Qt::AlignCenter);
    auto *logoColumn = new QVBoxLayout;
    logoColumn->setContentsMargins(0, 0, 0, 0);
    logoColumn->setSpacing(0);
    logoColumn->addWidget(logo, 0, Qt::AlignHCenter);
    logoColumn->addWidget(product, 0, Qt::AlignHCenter);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(makeLoginPage());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addLayout(logoColumn);
    layout->addWidget(m_stack, 1);

    // One timer serves every request, because sendLoginRequest rewires its timeout to the current
    // reply each time.
    m_requestTimer = new QTimer(this);
    m_requestTimer->setSingleShot(true);

    // Needs m_autoLogin, m_userName and m_password, so it must run after makeLoginPage.
    prefillRememberedUser();
}

QWidget *QtLoginDialog::makeLoginPage()
{
    auto *page = new QWidget(this);

    m_userName = new QLineEdit(page);
    m_password = new QLineEdit(page);
    m_password->setEchoMode(QLineEdit::Password);
    auto *fields = new QGridLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(new QLabel(text(kUserNameLabel), page), 0, 0);
    fields->addWidget(m_userName, 0, 1);
    fields->addWidget(new QLabel(text(kPasswordLabel), page), 1, 0);
    fields->addWidget(m_password, 1, 1);

    m_autoLogin = new QCheckBox(text(kAutoLoginText), page);
    m_autoLogin->setFocusPolicy(Qt::NoFocus);
    QPushButton *forgot = makeButton(kForgotText, QString(), page);
    auto *options = new QHBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(10);
    options->addWidget(m_autoLogin);
    options->addStretch();
    options->addWidget(forgot);

    const QString loginName = QStringLiteral("btnLogin");
    QPushButton *login = makeButton(kLoginText, loginName, page);
    QPushButton *registration = makeButton(kRegisterText, loginName, page);

    auto *otherWays = new QGroupBox(text(kOtherWaysTitle), page);
    otherWays->setAlignment(Qt::AlignHCenter);
    otherWays->setStyleSheet(QLatin1String(kOtherWaysSheet));
    auto *thirdRow = new QHBoxLayout(otherWays);
    thirdRow->setContentsMargins(0, 0, 0, 0);
    thirdRow->setSpacing(10);
    auto *thirdGroup = new QButtonGroup(this);
    for (const ThirdButton &third : kThirdButtons) {
        QPushButton *button = makeButton("", QStringLiteral("btnLoginIcon"), otherWays);
        if (third.sheet)
            button->setStyleSheet(QLatin1String(third.sheet));
        IconHelper::instance()->setButtonGlyph(button, QChar(third.glyph), kThirdGlyphPointSize);
        thirdGroup->addButton(button, third.type);
        thirdRow->addWidget(button, 1, Qt::AlignCenter);
    }

    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(10, 10, 10, 5);
    column->setSpacing(8);
    column->addLayout(fields);
    column->addLayout(options);
    column->addWidget(login, 0, Qt::AlignHCenter);
    column->addWidget(registration, 0, Qt::AlignHCenter);
    column->addWidget(otherWays, 1);

    connect(m_autoLogin, &QCheckBox::clicked, this, &QtLoginDialog::SltAutoLoginClicked);
    connect(forgot, &QPushButton::clicked, this, &QtLoginDialog::SltGetPassword);
    connect(login, &QPushButton::clicked, this, &QtLoginDialog::SltBtnLoginClicked);
    connect(registration, &QPushButton::clicked, this, &QtLoginDialog::SltBtnRegisterChangeClicked);
    // Return in either field signs in like the button does, and login() itself ignores the press
    // while a request is out.
    connect(m_userName, &QLineEdit::returnPressed, this, &QtLoginDialog::SltBtnLoginClicked);
    connect(m_password, &QLineEdit::returnPressed, this, &QtLoginDialog::SltBtnLoginClicked);
    // Only the user's own edits: a pre-filled stored hash is sent unchanged
    // until the user types in the field, and from then on the typed password is.
    connect(m_password, &QLineEdit::textEdited, this, [this] { passwordIsHash = false; });
    connect(thirdGroup, &QButtonGroup::idClicked, this, &QtLoginDialog::SltThirdLoginClicked);
    return page;
}

void QtLoginDialog::prefillRememberedUser()
{
    // The name and stored hash are filled in only while auto sign-in is switched on; otherwise
    // both fields start empty.
    const bool autoLogin = readSwitchSetting(kKeyAutoLogin, false);
    m_autoLogin->setChecked(autoLogin);
    if (!autoLogin)
        return;
    const QString name = QtSqliteManager::instance()->lastUserName();
    m_userName->setText(name);
    if (name.isEmpty())
        return;
    const QString hash = QtSqliteManager::instance()->userPassword(name);
    m_password->setText(hash);
    // An empty stored hash leaves the field treated as typed text, so login() checks its length as
    // usual.
    passwordIsHash = !hash.isEmpty();
}

void QtLoginDialog::showEvent(QShowEvent *event)
{
    // Shows page 0, the sign-in page, on every show.
    m_stack->setCurrentIndex(0);
    QDialog::showEvent(event);
}

// Signs in straight from a stored name and hash, skipping the length check in login(), then blocks
// in exec() until the dialog is closed. The reply is handled while exec() runs.
void QtLoginDialog::autoLogin(const QString &name, const QString &passwordHash)
{
    m_userName->setText(name);
    m_password->setText(passwordHash);
    passwordIsHash = true;
    m_retries = 0;
    sendLoginRequest(name, passwordHash);
    exec();
}

void QtLoginDialog::showFieldTip(QLineEdit *field, const QString &tip)
{
    QtMessageTip::instance()->showTip(tip, field->mapToGlobal(field->rect().bottomLeft()));
}

void QtLoginDialog::SltBtnLoginClicked()
{
    login(false);
}

void QtLoginDialog::login(bool retry)
{
    // A second click while a request is out, or while a success waits for SltLoginCheckOk, does
    // nothing.
    if (inFlight || m_checkOkPending)
        return;
    // Only the forum's own repeat requests keep the count; a fresh attempt starts it again at 0.
    if (!retry)
        m_retries = 0;
    const QString name = m_userName->text();
    const QString password = m_password->text();
    if (name.isEmpty()) {
        showFieldTip(m_userName, text(kEmptyNameTip));
        return;
    }

    const QString superAdmin =
        readSetting(QLatin1String(kSettingGroup), QLatin1String(kKeySuperAdminName), QString()).toString();
    // The configured super-admin name signs in without any request or password check; an empty
    // setting turns this off.
    if (!superAdmin.isEmpty() && name == superAdmin) {
        m_resultText = text(kSuperAdminText);
        g_isLoggedIn = true;
        emit signalLoginResult(m_resultText);
        return;
    }

    // A stored hash is sent as it is, because hashing it again would send the hash of the hash.
    if (passwordIsHash) {
        sendLoginRequest(name, password);
        return;
    }
    if (password.size() < ForumLogin::kMinPasswordLength) {
        showFieldTip(m_password, text(kBadPasswordTip));
        return;
    }
    // These two must follow sendLoginRequest, which resets them to false and 0 for every request,
    // so a stored hash always leaves m_sentTyped false.
    sendLoginRequest(name, ForumLogin::passwordHash(password));
    m_sentTyped = true;
    m_sentPasswordLength = password.size();
}

void QtLoginDialog::sendLoginRequest(const QString &name, const QString &passwordHash)
{
    // The manager is made on the first request and reused, so its finished signal is connected
    // only once.
    if (!m_network) {
        m_network = new BoundedNetworkAccessManager(this);
        connect(m_network, &QNetworkAccessManager::finished, this, &QtLoginDialog::SltNetmanagerFinished);
    }
    const QByteArray body = ForumLogin::loginBody(name, passwordHash);
    QNetworkRequest request(QUrl(ForumLogin::loginUrl(deployment().forumHost)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kFormContentType));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    BoundedReply::prepare(request);
    CertTrust::ensureTrusted();
    QNetworkReply *reply = m_network->post(request, body);
    // Replies longer than kReplyLimit are cut off; SltNetmanagerFinished checks isTooLarge and
    // drops them.
    BoundedReply::limit(reply, ForumLogin::kReplyLimit);
    // Qt's own check of the name also takes the certificate's common name;
    // the forum's must name it among its alternative names, as the pages'.
    CertTrust::requireNamedPeer(reply);

    // What was sent is kept so that SltLoginCheckOk stores the name and hash of the request that
    // succeeded, not whatever the fields hold later.
    m_sentName = name;
    m_sentHash = passwordHash;
    m_sentTyped = false;
    m_sentPasswordLength = 0;
    inFlight = true;

    // Aborting makes the manager report the reply as finished (empty body),
    // which clears inFlight like any failed request.
    m_requestTimer->disconnect();
    // The disconnect() above drops the previous reply's timeout handler, so only the newest reply
    // is aborted. Because reply is the lambda's context, the connection ends when that reply is
    // destroyed.
    connect(m_requestTimer, &QTimer::timeout, reply, [reply] {
        qDebug() << "sign-in: no reply in time, request abandoned";
        reply->abort();
    });
    m_requestTimer->start(m_requestTimeoutMs);
}

void QtLoginDialog::setRequestTimeout(int milliseconds)
{
    m_requestTimeoutMs = milliseconds;
    // A running timer is restarted with the new span counted from now, not from when the request
    // was sent.
    if (m_requestTimer->isActive())
        m_requestTimer->start(milliseconds);
}

void QtLoginDialog::SltNetmanagerFinished(QNetworkReply *reply)
{
    // deleteLater is used rather than delete because the reply is still read below.
    reply->deleteLater();
    m_requestTimer->stop();
    m_requestTimer->disconnect();
    // Cleared before any return, so a cut-off, refused or unreadable reply still lets the user try
    // again.
    inFlight = false;
    if (BoundedReply::isTooLarge(reply)) {
        qDebug() << "sign-in: reply longer than" << ForumLogin::kReplyLimit << "bytes cut off, taken as none";
        return;
    }
    const QString body = QString::fromUtf8(reply->readAll());

    const ForumLogin::LoginReply result = ForumLogin::parseLoginReply(body);
    switch (result.kind) {
    case ForumLogin::LoginReply::Success:
        m_resultText = ForumLogin::resultText(m_sentName, result.displayName, result.uid);
        m_checkOkPending = true;
        // m_checkOkPending blocks new sign-ins during the kCheckOkDelayMs wait before
        // SltLoginCheckOk stores and reports the success.
        QTimer::singleShot(kCheckOkDelayMs, this, &QtLoginDialog::SltLoginCheckOk);
        break;
    case ForumLogin::LoginReply::SuccessWithoutUid:
        qDebug() << "sign-in: success reply without a uid";
        break;
    case ForumLogin::LoginReply::Refusal:
        showFieldTip(m_password, result.message);
        break;
    case ForumLogin::LoginReply::Retry:
        // m_retries counts repeats since the last fresh attempt; once it reaches kMaxRetries, a
        // further request to repeat is only logged.
        if (m_retries >= kMaxRetries) {
            qDebug() << "sign-in: the forum asked again" << m_retries << "times; not repeating";
            break;
        }
        ++m_retries;
        // login(true) reads the fields again and goes through the same checks. inFlight was
        // already cleared above, so the call is not blocked.
        login(true);
        break;
    case ForumLogin::LoginReply::Unrecognised:
        // Also reached by aborted and failed requests, whose body is empty; errorString tells
        // these cases apart.
        qDebug() << "nothing" << body << reply->errorString();
        break;
    }
}

void QtLoginDialog::SltLoginCheckOk()
{
    // A stored hash is never stored again (its row keeps its hash and time),
    // nor a typed password of hash length, which could not be told apart.
    if (m_sentTyped && m_sentPasswordLength != ForumLogin::kHashLength)
        QtSqliteManager::instance()->saveUser(m_sentName, m_sentHash, 0);
    m_checkOkPending = false;
    passwordIsHash = false;
    g_isLoggedIn = true;
    emit signalLoginResult(m_resultText);
}

void QtLoginDialog::SltAutoLoginClicked(bool checked)
{
    writeSetting(QLatin1String(kSettingGroup), QLatin1String(kKeyAutoLogin), checked);
}

void QtLoginDialog::SltBtnRegisterChangeClicked()
{
    // Only answer 1 from QtMessageBox::question opens the page; any other answer leaves the dialog
    // as it is.
    if (QtMessageBox::question(text(kRegisterQuestion), text(kRegisterQuestionTitle)) != 1)
        return;
    openInSystemBrowser(QUrl(ForumLogin::registerUrl(deployment().forumHost)));
}

void QtLoginDialog::SltGetPassword()
{
    // The dialog is hidden, not closed, while QtWebBrowser shows the page.
    hide();
    QtWebBrowser::open(ForumLogin::registerUrl(deployment().forumHost), text(kRegisterPageTitle), QString());
}

void QtLoginDialog::SltThirdLoginClicked(int type)
{
    // The dialog is rejected before the chosen type is emitted, so receivers see it closed.
    reject();
    emit signalThridLogin(type);
}
