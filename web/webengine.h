#pragma once

class QObject;
class QWidget;

// The web engine as the rest of the program sees it. Qt WebEngine's
// libraries take about as long to load as the rest of the program takes to
// show its window, so they are not linked into the program: everything that
// uses them (WebView, WebPage, WebEngineDefaults) lives in the module
// libkorvan_webengine.so beside the executable, loaded by instance() on the
// first call. Programs that link the module (tests) use it directly.
//
// The views are QWebEngineView objects, reached through their meta-object
// (signals loadStarted(), loadProgress(int), loadFinished(bool),
// urlChanged(QUrl); slots back(), reload(); property url, whose writing
// loads). GUI thread only.
class WebEngine
{
public:
    enum ViewKind {
        // A WebView: the browser pages' view (see webview.h).
        BrowserView,
        // A plain QWebEngineView on a WebPage.
        PlainView,
    };

    // The engine's module, loaded on the first call; null, with a warning
    // logged, when it cannot be loaded. Loading starts nothing of the engine.
    static WebEngine *instance();

    // A view of kind on a page of the default profile. The first view or
    // cookieStore() starts the engine with its settings (WebEngineDefaults).
    virtual QWidget *createView(ViewKind kind, QWidget *parent) = 0;
    // The default profile's QWebEngineCookieStore (signal cookieAdded(QNetworkCookie)).
    virtual QObject *cookieStore() = 0;
    virtual void deleteAllCookies() = 0;

protected:
    ~WebEngine() = default;
};

// The module's entry point, resolved by name.
extern "C" WebEngine *korvanWebEngine();
