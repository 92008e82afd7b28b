#pragma once

#include "qtwidgetbase.h"

#include <QPointer>

class QLabel;
class QLayout;
class QToolButton;

// The strip at the top of every frameless window: logo, title, an area the
// owner may fill (setContentLayout), and the window buttons. Dragging the bar
// with the left button moves the window. The bar never closes anything: the
// close button only emits signalCloseWindow(), and the owner decides.
class QtTitleBar : public QtWidgetBase
{
    Q_OBJECT
public:
    enum TitleBarType {
        MainWindowTitle = 0, // pin, minimise, maximise, close; a double click toggles maximised
        DialogTitle = 2,     // close only; a double click does nothing
    };

    // window is the top-level window the bar moves, minimises, maximises and
    // pins; it is also the bar's parent.
    QtTitleBar(QWidget *window, int type);
    ~QtTitleBar() override;

    void setTitle(const QString &text);
    // A null picture hides the logo (the title moves to the left).
    void setLogo(const QPixmap &picture);
    // Installs layout in the stretching area between the title and the buttons.
    void setContentLayout(QLayout *layout);

    int titleBarType() const { return m_type; }

    static constexpr char kLogoPath[] = ":/resources/images/logo_title.png";
    static constexpr int kGlyphPointSize = 10;

signals:
    void signalCloseWindow();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void SltBtnMinClicked();
    // The glyph the button shows is the only record of the state: a window
    // maximised or restored by other means keeps the glyph it had, and the
    // tooltip always names what the next click does.
    void SltBtnMaxClicked();
    void SltStayOnTopClicked(bool bChecked);

private:
    void initWidget();
    QToolButton *addWindowButton(const QString &toolTip, bool visible, bool checkable, const QString &objectName,
                                 QChar glyph);
    bool isInWindowResizeZone(const QPoint &globalPos) const;

    QLabel *m_logo = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_customArea = nullptr;
    QToolButton *m_btnTop = nullptr;
    QToolButton *m_btnMax = nullptr;
    QPointer<QWidget> m_window;
    int m_type;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
