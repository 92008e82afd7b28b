#include "qtweixinloginwidget.h"

#include "appenvironment.h"
#include "boundednetworkaccessmanager.h"
#include "boundedreply.h"
#include "certtrust.h"
#include "deployment.h"
#include "palette.h"
#include "qrcodeimage.h"
#include "qttitlebar.h"
#include "wechatpoll.h"
#include "weixinlayout.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr char kWindowTitle[] = "微信扫码登录";
constexpr char kTitleText[] = "微信登录";
constexpr char kHintText[] = "请使用微信扫描二维码登录";
constexpr char kForumText[] = "Astrel论坛";
constexpr char kScannedText[] = "扫码成功";
constexpr int kTitlePixelSize = 18;
constexpr int kTextPixelSize = 14;
constexpr int kStatusRadius = 20;
constexpr char kFormContentType[] = "application/x-www-form-urlencoded";
// The pairing code a poll was sent for, kept on its reply.
constexpr char kCodeProperty[] = "korvanPairingCode";
// Set on a poll abandoned for its time.
constexpr char kTimedOutProperty[] = "korvanPollTimedOut";
} // namespace

QtWeixinLoginWidget::QtWeixinLoginWidget(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(WeixinLayout::kWindowWidth, WeixinLayout::kWindowHeight);

    auto *titleBar = new QtTitleBar(this, QtTitleBar::DialogTitle);
    titleBar->setLogo(QPixmap());
    titleBar->setTitle(QString::fromUtf8(kWindowTitle));
    connect(titleBar, &QtTitleBar::signalCloseWindow, this, &QWidget::hide);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addStretch();

    m_pollTimer = new QTimer(this);
    m_pollTimer->setSingleShot(true);
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &QtWeixinLoginWidget::SltCheckWexinLogin);

    m_acceptTimer = new QTimer(this);
    m_acceptTimer->setSingleShot(true);
    m_acceptTimer->setInterval(kAcceptDelayMs);
    connect(m_acceptTimer, &QTimer::timeout, this, &QtWeixinLoginWidget::acceptSignIn);
}

QtWeixinLoginWidget::~QtWeixinLoginWidget() = default;

bool QtWeixinLoginWidget::isPolling() const
{
    return m_pollTimer->isActive();
}

bool QtWeixinLoginWidget::isAccepting() const
{
    return m_acceptTimer->isActive();
}

void QtWeixinLoginWidget::showEvent(QShowEvent *event)
{
    refreshQrCode();
    QDialog::showEvent(event);
}

void QtWeixinLoginWidget::hideEvent(QHideEvent *event)
{
    m_pollTimer->stop();
    m_acceptTimer->stop();
    QDialog::hideEvent(event);
}

void QtWeixinLoginWidget::refreshQrCode()
{
    if (!m_network) {
        m_network = new BoundedNetworkAccessManager(this);
        connect(m_network, &QNetworkAccessManager::finished, this, &QtWeixinLoginWidget::SltNetmanagerFinished);
    }
    rd = WeChatPoll::makePairingCode();
    const QString address = WeChatPoll::loginUrl(deployment().forumHost, rd);
    const QSize size(WeixinLayout::kQrImageSize, WeixinLayout::kQrImageSize);
    m_qrPixmap = QPixmap::fromImage(makeQRcode(address, size));
    update();
    m_pollTimer->stop();
    m_pollTimer->start();
}

void QtWeixinLoginWidget::SltCheckWexinLogin()
{
    QNetworkRequest request(QUrl(WeChatPoll::checkUrl(deployment().forumHost, rd)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kFormContentType));
    BoundedReply::prepare(request);
    CertTrust::ensureTrusted();
    QNetworkReply *reply = m_network->get(request);
    BoundedReply::limit(reply, WeChatPoll::kReplyLimit);
    // The forum's sign-in, as the dialog's: the host among the alternative names.
    CertTrust::requireNamedPeer(reply);
    reply->setProperty(kCodeProperty, rd);
    // Each poll its own limit, kept by the reply: one still open after a
    // hide or a new code is ended too.
    QTimer::singleShot(m_pollTimeoutMs, reply, [reply] {
        qDebug() << "WeChat poll: no reply in time, abandoned";
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
}

void QtWeixinLoginWidget::SltNetmanagerFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // A reply after the hide must not start polling while nobody looks, and
    // one for an older code says nothing about the code on show.
    if (!isVisible() || reply->property(kCodeProperty).toString() != rd)
        return;

    m_success = false;
    // A forum slower than any answer needs (one that drips its reply) says
    // nothing yet: the next poll asks again.
    if (reply->property(kTimedOutProperty).toBool()) {
        m_pollTimer->start();
        return;
    }
    // Cut off for its size: read as a reply that is not JSON, which ends polling.
    if (BoundedReply::isTooLarge(reply)) {
        qDebug() << "WeChat poll: reply longer than" << WeChatPoll::kReplyLimit << "bytes cut off; polling stops";
        return;
    }
    const WeChatPoll::Reply result = WeChatPoll::parseReply(reply->readAll());
    if (!result.parsed)
        return;
    if (!result.signedIn) {
        m_pollTimer->start();
        return;
    }
    m_userText = WeChatPoll::userText(result.userName);
    m_success = true;
    update();
    m_acceptTimer->start();
}

void QtWeixinLoginWidget::acceptSignIn()
{
    g_isLoggedIn = true;
    accept();
}

void QtWeixinLoginWidget::paintEvent(QPaintEvent *)
{
    const WeixinLayout::Rects r = WeixinLayout::rects(size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(r.fill, QColor(Palette::kPanel));

    QFont font = painter.font();
    font.setPixelSize(kTitlePixelSize);
    painter.setFont(font);
    painter.setPen(QColor(Palette::kWhite));
    painter.drawText(r.title, Qt::AlignCenter, QString::fromUtf8(kTitleText));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Palette::kWhite));
    painter.drawRect(r.qr);
    if (!m_qrPixmap.isNull())
        painter.drawPixmap(WeixinLayout::qrImageOrigin(r.qr, m_qrPixmap.size()), m_qrPixmap);

    painter.setBrush(QColor(Palette::kSurface));
    painter.drawRoundedRect(r.status, kStatusRadius, kStatusRadius);

    font.setPixelSize(kTextPixelSize);
    painter.setFont(font);
    painter.setPen(QColor(Palette::kWhite));
    painter.drawText(r.hint, Qt::AlignHCenter | Qt::AlignBottom, QString::fromUtf8(kHintText));
    painter.setPen(QColor(m_success ? Palette::kSuccessGreen : Palette::kWhite));
    painter.drawText(r.state, Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromUtf8(m_success ? kScannedText : kForumText));
}
