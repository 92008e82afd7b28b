#pragma once

#include "qtmainwindow.h"

class QtTitleBar;
class WebBrowser;

// The program's shared browser window: a frameless window with a title bar
// and one WebBrowser page. Closing it only hides it, with its page still
// loaded. Created on first use without a parent; the main window creates it
// at start-up and deletes it at exit, after which instance() would make a
// new one.
class QtWebBrowser : public QtMainWindow
{
    Q_OBJECT
public:
    static QtWebBrowser *instance();
    ~QtWebBrowser() override;

    // With the setting SystemWebView the desktop's browser opens url (http and
    // https only; anything else shows a tip) and title and share are not
    // used. Otherwise the window shows url under title, keeps share for its
    // share button, and comes to the front; the same url again leaves the
    // page and its share text as they are. An address that is no web address
    // leaves the window as it is (shown or not, title, page, share text) and
    // shows the tip over the main window.
    void showUrl(const QString &url, const QString &title, const QString &share);

    // The same decision for callers that have no reason to create the window:
    // with SystemWebView set the window is neither made nor shown.
    static void open(const QString &url, const QString &title, const QString &share);

    WebBrowser *page() const { return m_page; }
    QtTitleBar *titleBar() const { return m_titleBar; }

    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 560;

private:
    explicit QtWebBrowser(QWidget *parent = nullptr);
    static void openInDesktopBrowser(const QString &url);

    QtTitleBar *m_titleBar = nullptr;
    WebBrowser *m_page = nullptr;
};
