#pragma once

#include "edgeresizer.h"
#include "qtwidgetbase.h"

// A frameless top-level window the user resizes by dragging any of its four
// edges or corners (zones borderWidth pixels deep along the border). It draws
// no frame (the style sheet gives it a border) and leaves moving to its title
// bar. Presses that a child takes (a button) start no resize; the window's
// own handlers and its children still receive every event.
class QtMainWindow : public QtWidgetBase
{
    Q_OBJECT
public:
    explicit QtMainWindow(QWidget *parent = nullptr);
    ~QtMainWindow() override;

    bool isResizeEnabled() const { return m_resizeEnabled; }
    // True when resizing is on and pos (window coordinates) lies in a resize
    // zone, so a press there belongs to the resize rather than to a child.
    bool isInResizeZone(const QPoint &pos) const;

public slots:
    // Depth of the resize zones; takes effect at the window's next resize.
    void setPadding(int padding);
    // False turns off both the resize cursors and the resizing.
    void setResizeEnable(bool resizeEnable);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hoverMoved(const QPoint &pos);
    void showCursor(Qt::CursorShape shape);

    EdgeResizer m_resizer;
    bool m_resizeEnabled = true;
};
