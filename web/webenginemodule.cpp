// The entry point of libkorvan_webengine.so (see webengine.h).
#include "modulehost.h"
#include "webengine.h"
#include "webenginedefaults.h"
#include "webpage.h"
#include "webview.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

class Module final : public WebEngine
{
public:
    // BrowserView yields a WebView; any other kind yields a plain view whose WebPage is parented
    // to it and dies with it.
    QWidget *createView(ViewKind kind, QWidget *parent) override
    {
        if (kind == BrowserView)
            return new WebView(parent);
        auto *view = new QWebEngineView(parent);
        view->setPage(new WebPage(view));
        return view;
    }
    QObject *cookieStore() override { return WebEngineDefaults::profile()->cookieStore(); }
    void deleteAllCookies() override { WebEngineDefaults::profile()->cookieStore()->deleteAllCookies(); }
};

} // namespace

extern "C" Q_DECL_EXPORT WebEngine *korvanWebEngine(const WebEngineHost *host)
{
    // Stored on every call, so the module uses the host handed in most recently, while the single
    // Module object is created only once.
    ModuleHost::set(host);
    static Module module;
    return &module;
}
