#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QButtonGroup;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

// A web page with its tool bar (back, reload, copy link, open in the desktop
// browser, share) and a thin load-progress bar. The shared browser window
// holds one; the product view embeds another for a product's details page.
//
// The engine view is made only when the page is first shown (or view() is
// called): the first view in the process starts the web engine, which the
// program does not start for pages nobody has looked at. Until then loadUrl
// only records the address, which the view then loads in place of the
// start page.
class WebBrowser : public QWidget
{
    Q_OBJECT
public:
    // Ids of the tool bar's buttons in its button group (back has none).
    enum ToolButton { Reload = 0, CopyLink = 1, OpenInBrowser = 2, Share = 3 };

    explicit WebBrowser(QWidget *parent = nullptr);
    // The view goes with deleteLater: the engine may still be delivering one
    // of the view's signals when its page widget is destroyed.
    ~WebBrowser() override;

    // Loads url and keeps share for the share button. An address equal to the
    // one last accepted (exact case) changes nothing, not even the share
    // text. Otherwise the share text is replaced first; an address that is
    // no http or https address (isWebUrl) shows a tip and keeps the page
    // and loadedUrl().
    void loadUrl(const QString &url, const QString &share);

    // The address last accepted by loadUrl; copied by "copy link".
    QString loadedUrl() const { return m_loadedUrl; }
    QString shareText() const { return m_shareText; }
    // The address the view shows now; opened by "open in browser". Until the
    // first page reports one, the maker's web site.
    QUrl currentUrl() const { return m_currentUrl; }
    // The engine view (a WebView, webengine.h), made on the first call (see
    // above), which loads the address last accepted by loadUrl or else the
    // start page. Null only when the engine's module cannot be loaded.
    QWidget *view();
    bool hasView() const { return m_view != nullptr; }

    // The page a view loads first when no address was given before it was
    // made. Tests set about:blank so that nothing reaches the network.
    static void setStartPage(const QUrl &url);
    static QUrl startPage();

    static constexpr int kGlyphPointSize = 9;
    static constexpr int kTipMs = 2000;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void SltTitleBarClicke(int index);
    void loadStarted();
    void loadProgress(int progress);
    void loadFinished(bool bOk);
    void urlChanged(const QUrl &url);

private:
    QToolButton *addToolButton(QChar glyph, const QString &toolTip);

    QToolButton *m_backButton = nullptr;
    QButtonGroup *m_buttons = nullptr;
    QProgressBar *m_progress = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_view = nullptr;
    // Accepted by loadUrl before the view was made.
    QUrl m_pendingUrl;
    QString m_loadedUrl;
    QString m_shareText;
    QUrl m_currentUrl;
};
