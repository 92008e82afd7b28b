/*
 * Stores a button's two pictures together, refusing a null one.
 */
#include "qtitembutton.h"

void QtItemButton::setPixmaps(const QPixmap &normal, const QPixmap &active)
{
    if (normal.isNull() || active.isNull())
        return;
    m_normalPixmap = normal;
    m_activePixmap = active;
}
