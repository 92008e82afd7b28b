/*
 * Keeps one browser window for the whole process behind an atomic pointer. instance() creates it
 * under a mutex on first use. The destructor clears the pointer only while it still names this
 * window, so a later instance() builds a new one. showUrl and the static open send each address
 * either to the desktop's browser (when g_systemWebView is set) or to the window's WebBrowser
 * page, after checking it with webUrlFrom.
 */
#include "qtwebbrowser.h"

#include "appenvironment.h"
#include "qttitlebar.h"
#include "systembrowser.h"
#include "webbrowser.h"
#include "weburl.h"

#include <QAtomicPointer>
#include <QMutex>
#include <QVBoxLayout>

namespace {
QAtomicPointer<QtWebBrowser> s_browser;
} // namespace

QtWebBrowser *QtWebBrowser::instance()
{
    // Fast path without the lock: this acquire load pairs with the release store below, so a
    // caller never sees a half-built window.
    if (QtWebBrowser *browser = s_browser.loadAcquire())
        return browser;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // Checked again under the lock, because two threads can both miss on the fast path and only
    // the first may create the window.
    if (!s_browser.loadAcquire())
        s_browser.storeRelease(new QtWebBrowser);
    return s_browser.loadAcquire();
}

QtWebBrowser::QtWebBrowser(QWidget *parent)
    : QtMainWindow(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(kWidth, kHeight);

    m_titleBar = new QtTitleBar(this, QtTitleBar::MainWindowTitle);
    connect(m_titleBar, &QtTitleBar::signalCloseWindow, this, &QWidget::hide);
    m_page = new WebBrowser(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_page, 1);
}

QtWebBrowser::~QtWebBrowser()
{
    s_browser.testAndSetOrdered(this, nullptr);
}

void QtWebBrowser::openInDesktopBrowser(const QString &url)
{
    openInSystemBrowser(webUrlFrom(url));
}

void QtWebBrowser::showUrl(const QString &url, const QString &title, const QString &share)
{
    if (g_systemWebView) {
        openInDesktopBrowser(url);
        return;
    }
    if (!webUrlFrom(url).isValid()) {
        // Retitled and raised, the window would claim the refused page over
        // the one it shows, and cover the tip.
        showUrlRefusedTip();
        return;
    }
    m_titleBar->setTitle(title);
    m_page->loadUrl(url, share);
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    setFocus();
    show();
    raise();
    activateWindow();
}

void QtWebBrowser::open(const QString &url, const QString &title, const QString &share)
{
    if (g_systemWebView)
        openInDesktopBrowser(url);
    else
        instance()->showUrl(url, title, share);
}
