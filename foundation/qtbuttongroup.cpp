/*
 * Keeps members in a map ordered by index; each member's click reaches SltButtonClicked, which
 * reports the sender's index, for a check box with its checked state, otherwise while unchecking
 * the other checked members.
 */
#include "qtbuttongroup.h"

#include "qtpushbutton.h"

QtButtonGroup::QtButtonGroup(QObject *parent)
    : QObject(parent)
{
}

QtButtonGroup::~QtButtonGroup() = default;

void QtButtonGroup::addButton(QtPushButton *button, quint8 index)
{
    if (!button)
        return;
    m_buttons.insert(index, button);
    // UniqueConnection keeps a button added twice, or under two indices, from running the slot
    // twice per click.
    connect(button, qOverload<>(&QtPushButton::signalClicked), this, &QtButtonGroup::SltButtonClicked,
            Qt::UniqueConnection);
}

quint8 QtButtonGroup::indexOf(const QtPushButton *button) const
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value() == button)
            return it.key();
    }
    // Also the result for a button not in the map; a button under two indices gives the lowest.
    return 0;
}

void QtButtonGroup::SltButtonClicked()
{
    auto *clicked = qobject_cast<QtPushButton *>(sender());
    if (!clicked)
        return;
    if (clicked->buttonType() == QtPushButton::CheckBox) {
        m_currentIndex = indexOf(clicked);
        emit signalButtonClicked(m_currentIndex, clicked->isChecked());
        return;
    }
    // A slot on the signal may delete the group or members; the pass stops
    // or skips them.
    QPointer<QtButtonGroup> self(this);
    // Iterating a copy keeps the pass valid if a slot changes the members; members below the
    // clicked index are already unchecked when the signal goes out, those above not yet.
    const auto buttons = m_buttons;
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
        QtPushButton *button = it.value();
        if (!button)
            continue;
        if (button == clicked) {
            m_currentIndex = it.key();
            emit signalButtonClicked(m_currentIndex);
            if (!self)
                return;
        } else if (button->isCheckable() && button->isChecked()) {
            button->setChecked(false);
        }
    }
}
