#pragma once

#include <QPixmap>

// The picture of a link row's button on a painted list. Where the button was
// painted last is a hot zone of the list's view (paintedrowview.h).
class QtItemButton
{
public:
    // The active picture while the button is active, else the normal one.
    QPixmap pixmap() const { return m_active ? m_activePixmap : m_normalPixmap; }
    // Both or nothing: a null picture leaves both as they were.
    void setPixmaps(const QPixmap &normal, const QPixmap &active);
    void setActive(bool active) { m_active = active; }

private:
    QPixmap m_normalPixmap;
    QPixmap m_activePixmap;
    bool m_active = false;
};
