#include "webview.h"

#include "modulehost.h"
#include "webpage.h"

WebView::WebView(QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new WebPage(this));
    connect(page(), &QWebEnginePage::linkHovered, this, &WebView::linkHovered);
}

WebView::~WebView() = default;

void WebView::linkHovered(const QString &url)
{
    m_hoveredLink = url;
}

void WebView::showEvent(QShowEvent *event)
{
    page()->setAudioMuted(false);
    QWebEngineView::showEvent(event);
}

void WebView::hideEvent(QHideEvent *event)
{
    page()->setAudioMuted(true);
    QWebEngineView::hideEvent(event);
}

QWebEngineView *WebView::createWindow(QWebEnginePage::WebWindowType type)
{
    // The hovered link comes from the page: like every address the program
    // shows, only http and https, never a local file or another scheme.
    if (type == QWebEnginePage::WebBrowserTab && !m_hoveredLink.isEmpty()) {
        const QUrl url = ModuleHost::webUrlFrom(m_hoveredLink);
        if (url.isValid()) {
            load(url);
            show();
        }
    }
    return nullptr;
}
