/*
 * Shows the tabs as checkable tool buttons in one exclusive QButtonGroup inside a horizontal
 * layout. The group's ids are the positions in the setTabs list, and its checked id is the current
 * tab. Until setTabs has made a group, the lookups do nothing, currentIndex gives -1 and count
 * gives 0.
 */
#include "qttabbar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

QtTabBar::QtTabBar(QWidget *parent)
    : QtWidgetBase(parent)
{
}

QtTabBar::~QtTabBar() = default;

void QtTabBar::setTabs(const QStringList &names)
{
    if (m_group) {
        // A slot on signalClicked may be the caller: the old buttons go later.
        m_group->disconnect(this);
        for (QAbstractButton *button : m_group->buttons()) {
            // Deletion waits for the event loop, so hiding the old tabs takes them off the screen
            // at once.
            button->hide();
            button->deleteLater();
        }
        m_group->deleteLater();
    }
    if (!m_layout) {
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < names.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setChecked(i == 0);
        button->setCursor(Qt::PointingHandCursor);
        button->setText(names.at(i));
        m_group->addButton(button, i);
        m_layout->addWidget(button);
    }
    // idClicked passes the id given to addButton, so signalClicked carries the tab's position in
    // names. An empty list leaves no tab checked.
    connect(m_group, &QButtonGroup::idClicked, this, &QtTabBar::signalClicked);
}

void QtTabBar::setCurrentIndex(int id)
{
    if (!m_group)
        return;
    if (QAbstractButton *button = m_group->button(id))
        button->setChecked(true);
}

void QtTabBar::setTabVisible(int id, bool visible)
{
    if (!m_group)
        return;
    if (QAbstractButton *button = m_group->button(id))
        button->setVisible(visible);
}

int QtTabBar::currentIndex() const
{
    return m_group ? m_group->checkedId() : -1;
}

int QtTabBar::count() const
{
    return m_group ? m_group->buttons().size() : 0;
}
