#pragma once

#include <QtContainerFwd>

class QObject;
class QSslCertificate;
class QString;
class QUrl;
class QWidget;

// The web engine as the rest of the program sees it. Qt WebEngine's
// libraries take about as long to load as the rest of the program takes to
// show its window, so they are not linked into the program: everything that
// uses them (WebView, WebPage, WebEngineDefaults) lives in the module
// libkorvan_webengine.so beside the executable, loaded by instance() on the
// first call. Programs that link the module (tests) use it directly; its
// classes reach the program only through WebEngineHost, which instance()
// hands over, so such a program calls instance() before it makes a WebPage
// or WebView itself.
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

// What the module takes from the program that loads it. The program's
// process state (the authorities it trusts, its deployment values) has one
// copy, the program's: the module links nothing of foundation, which would
// give it copies of its own that the program never fills, and reaches that
// state only through these calls. The program hands them over at every
// WebEngine::instance().
struct WebEngineHost
{
    // CertTrust::chainIsTrusted (foundation/certtrust.h).
    bool (*chainIsTrusted)(const QList<QSslCertificate> &chain, const QString &hostName);
    // webUrlFrom (foundation/weburl.h): the addresses the program shows.
    QUrl (*webUrlFrom)(const QString &text);
};

// The module's entry point, resolved by name. host lives as long as the
// process.
extern "C" WebEngine *korvanWebEngine(const WebEngineHost *host);
