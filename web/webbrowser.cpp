/*
 * Builds a page whose tool strip and progress bar exist at once, while view() makes the engine
 * view lazily, on the first show. Until then loadUrl stores the accepted address in m_pendingUrl,
 * which the new view loads in place of the start page. The view's load signals drive the progress
 * bar, and urlChanged tracks the address that open-in-browser uses.
 */
#include "webbrowser.h"

#include "deployment.h"
#include "iconglyphs.h"
#include "iconhelper.h"
#include "qtmessagetip.h"
#include "systembrowser.h"
#include "webengine.h"
#include "weburl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kLinkCopiedTip = QStringLiteral("链接已复制到粘贴板");
const QString kNothingToShareTip = QStringLiteral("当前无要分享的信息！");
const QString kShareCopiedTip = QStringLiteral("分享内容已复制到粘贴板");

constexpr char kDefaultStartPage[] = "https://www.baidu.com/";
constexpr int kProgressBarHeight = 2;

QUrl &startPageSetting()
{
    // A function-local static, so a setStartPage call made before a view exists decides what every
    // later view loads first.
    static QUrl page{QString::fromLatin1(kDefaultStartPage)};
    return page;
}

// A view handed to deleteLater after the event loop has ended (the main
// window deletes the browser window after exec returns) would never be
// deleted, and the web engine would release its profile under a live page.
// Post routines run in reverse order of registration, so this one, added
// after the engine has started, delivers those deletions before the engine
// shuts down.
void deleteViewsLeftAtExit()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ensureViewsDeletedAtExit()
{
    // The flag keeps the routine to one registration, however many views the process makes.
    static bool registered = false;
    if (!registered) {
        qAddPostRoutine(deleteViewsLeftAtExit);
        registered = true;
    }
}
} // namespace

void WebBrowser::setStartPage(const QUrl &url)
{
    startPageSetting() = url;
}

QUrl WebBrowser::startPage()
{
    return startPageSetting();
}

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent)
    , m_currentUrl(QStringLiteral("https://") + deployment().webHost)
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("widgetBtns"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 10, 0);
    stripLayout->setSpacing(0);

    m_buttons = new QButtonGroup(this);
    // Back stays out of the button group: view() connects it straight to the view's back slot, so
    // it needs no id.
    m_backButton = addToolButton(Glyph::Back, QString());
    stripLayout->addWidget(m_backButton);
    const struct {
        int id;
        char16_t glyph;
        const char16_t *toolTip;
    } buttons[] = {
        {Reload, Glyph::Refresh, u"刷新"},
        {CopyLink, Glyph::StLink, u"复制网页链接"},
        {OpenInBrowser, Glyph::Browser, u"在浏览器打开"},
        {Share, Glyph::Share, u"分享给好友"},
    };
    for (const auto &button : buttons) {
        QToolButton *widget = addToolButton(button.glyph, QString::fromUtf16(button.toolTip));
        m_buttons->addButton(widget, button.id);
        // A stretch added before Share pushes that button to the strip's right end, apart from the
        // others.
        if (button.id == Share)
            stripLayout->addStretch();
        stripLayout->addWidget(widget);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &WebBrowser::SltTitleBarClicke);

    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(kProgressBarHeight);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(strip);
    m_layout->addWidget(m_progress);
}

WebBrowser::~WebBrowser()
{
    if (!m_view)
        return;
    // Unparented first, or the widget destructor would delete it at once.
    m_view->setParent(nullptr);
    m_view->deleteLater();
}

QWidget *WebBrowser::view()
{
    if (m_view)
        return m_view;
    // Without the engine's module the page gets no view and callers receive null.
    WebEngine *engine = WebEngine::instance();
    if (!engine)
        return nullptr;
    m_view = engine->createView(WebEngine::BrowserView, this);
    // After the view: its page has started the engine, whose own post
    // routine must run after this one.
    ensureViewsDeletedAtExit();
    // By name: the engine's types are known to its module only (webengine.h).
    connect(m_backButton, SIGNAL(clicked()), m_view, SLOT(back()));
    connect(m_view, SIGNAL(loadStarted()), this, SLOT(loadStarted()));
    connect(m_view, SIGNAL(loadProgress(int)), this, SLOT(loadProgress(int)));
    connect(m_view, SIGNAL(loadFinished(bool)), this, SLOT(loadFinished(bool)));
    connect(m_view, SIGNAL(urlChanged(QUrl)), this, SLOT(urlChanged(QUrl)));
    m_layout->addWidget(m_view, 1);
    m_view->setProperty("url", m_pendingUrl.isValid() ? m_pendingUrl : startPage());
    m_pendingUrl.clear();
    m_view->show();
    return m_view;
}

void WebBrowser::showEvent(QShowEvent *event)
{
    // Makes the view before the base class handles the show, so the first show both starts the
    // engine and loads the page.
    view();
    QWidget::showEvent(event);
}

QToolButton *WebBrowser::addToolButton(QChar glyph, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    IconHelper::instance()->setButtonGlyph(button, glyph, kGlyphPointSize);
    button->setToolTip(toolTip);
    return button;
}

void WebBrowser::loadUrl(const QString &url, const QString &share)
{
    // Compared as strings: the exact same text returns before the share text is touched, while a
    // different case or spelling goes on and loads again.
    if (url == m_loadedUrl)
        return;
    m_shareText = share;
    const QUrl address = webUrlFrom(url);
    if (!address.isValid()) {
        showUrlRefusedTip();
        return;
    }
    m_loadedUrl = url;
    if (!m_view) {
        m_pendingUrl = address;
        return;
    }
    m_view->setProperty("url", address);
    m_view->show();
}

void WebBrowser::SltTitleBarClicke(int index)
{
    switch (index) {
    case Reload:
        // Reload needs a view; before the first show this button does nothing.
        if (m_view)
            QMetaObject::invokeMethod(m_view, "reload");
        break;
    case CopyLink:
        // Copies the text last accepted by loadUrl, not the view's current address, so links
        // followed inside the page are not what gets copied.
        QApplication::clipboard()->setText(m_loadedUrl);
        QtMessageTip::instance()->showMessage(kLinkCopiedTip, kTipMs);
        break;
    case OpenInBrowser:
        // openInSystemBrowser checks m_currentUrl once more and shows its tip when it is no web
        // address.
        openInSystemBrowser(m_currentUrl);
        break;
    case Share:
        if (m_shareText.isEmpty()) {
            QtMessageTip::instance()->showMessage(kNothingToShareTip, kTipMs);
        } else {
            QApplication::clipboard()->setText(m_shareText);
            QtMessageTip::instance()->showMessage(kShareCopiedTip, kTipMs);
        }
        break;
    default:
        break;
    }
}

void WebBrowser::loadStarted()
{
    // Reset to 0 and shown at each load start; loadFinished hides the bar again, leaving it at 100
    // after success or 0 after failure.
    m_progress->setValue(0);
    m_progress->show();
}

void WebBrowser::loadProgress(int progress)
{
    m_progress->setValue(progress);
}

void WebBrowser::loadFinished(bool bOk)
{
    m_progress->setValue(bOk ? 100 : 0);
    m_progress->hide();
}

void WebBrowser::urlChanged(const QUrl &url)
{
    if (url.isValid())
        m_currentUrl = url;
}
