#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>

class QtPushButton;

// Ties painted buttons together under small indices. A press on any member
// other than a check box leaves it the only checked member (radios are
// exclusive) and reports its index; a check box reports its index with its
// new state and leaves the others alone. The group does not own the buttons.
class QtButtonGroup : public QObject
{
    Q_OBJECT
public:
    explicit QtButtonGroup(QObject *parent = nullptr);
    ~QtButtonGroup() override;

    // A null button is ignored; a button already under index is replaced.
    void addButton(QtPushButton *button, quint8 index);
    // The last index the group reported; 0 before the first click.
    quint8 currentIndex() const { return m_currentIndex; }

signals:
    void signalButtonClicked(quint8 index);
    void signalButtonClicked(quint8 index, bool bChecked);

private slots:
    void SltButtonClicked();

private:
    quint8 indexOf(const QtPushButton *button) const;

    // Guarded: a member deleted by its owner simply drops out.
    QMap<quint8, QPointer<QtPushButton>> m_buttons;
    quint8 m_currentIndex = 0;
};
