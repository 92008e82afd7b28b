#pragma once

#include "qtwidgetbase.h"

class QButtonGroup;
class QHBoxLayout;

// A row of checkable text buttons acting as tabs, ids 0, 1, 2 ... in the
// order of setTabs. Exactly one tab is checked; the style sheet shows it in
// the accent colour.
class QtTabBar : public QtWidgetBase
{
    Q_OBJECT
public:
    explicit QtTabBar(QWidget *parent = nullptr);
    ~QtTabBar() override;

    // One tab per name, the first checked. A second call replaces the tabs.
    void setTabs(const QStringList &names);
    // Checks the tab with this id without emitting signalClicked; an id
    // without a tab (also before setTabs) is ignored.
    void setCurrentIndex(int id);
    // Shows or hides the tab with this id; an id without a tab is ignored.
    void setTabVisible(int id, bool visible);

    // The checked tab's id, -1 before setTabs.
    int currentIndex() const;
    int count() const;

signals:
    // Every user click on a tab, also on the one already checked.
    void signalClicked(int index);

private:
    QHBoxLayout *m_layout = nullptr;
    QButtonGroup *m_group = nullptr;
};
