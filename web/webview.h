#pragma once

#include <QWebEngineView>

// The engine view of the browser pages. It never opens a second view: a link
// that asks for a new tab opens in this view when the pointer is on it (the
// user clicked it), and script-opened windows, dialogs and background tabs
// open nothing. The page falls silent while the view is hidden, so a video
// keeps its place without playing sound into a hidden window.
class WebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    // The link under the pointer as the page last reported it; empty off links.
    QString hoveredLink() const { return m_hoveredLink; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

private slots:
    void linkHovered(const QString &url);

private:
    QString m_hoveredLink;
};
