#pragma once

#include <QPixmap>
#include <QRect>

// A hot zone on a painted row: where a row button was painted last, and the
// picture it is painted with. The list moves it to the row under the pointer
// as it paints that row and empties it whenever that row changes.
class QtItemButton
{
public:
    // The zone; empty while the button is hidden or placed nowhere.
    QRect rect() const { return m_visible ? m_rect : QRect(0, 0, 0, 0); }
    void setRect(const QRect &rect) { m_rect = rect; }
    void clearRect() { m_rect = QRect(0, 0, 0, 0); }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // The active picture while the button is active, else the normal one.
    QPixmap pixmap() const { return m_active ? m_activePixmap : m_normalPixmap; }
    // Both or nothing: a null picture leaves both as they were.
    void setPixmaps(const QPixmap &normal, const QPixmap &active);
    void setActive(bool active) { m_active = active; }

private:
    QRect m_rect{0, 0, 0, 0};
    QPixmap m_normalPixmap;
    QPixmap m_activePixmap;
    bool m_active = false;
    bool m_visible = true;
};
