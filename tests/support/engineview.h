#pragma once

#include <QWebEngineView>

// The engine view behind a widget that the program hands out as a QWidget
// (WebBrowser::view(), OAuthLoginWidget::webView(); see web/webengine.h).
// For tests that link the engine's module, korvan_webengine.
inline QWebEngineView *engineView(QWidget *view)
{
    return qobject_cast<QWebEngineView *>(view);
}
