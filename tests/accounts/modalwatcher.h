#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Calls act with the next modal dialog or popup menu once it is up. The test's
// own code is suspended inside the modal loop meanwhile, so its checks and
// answers run from here. Polls every 20 ms; act runs once.
class ModalWatcher : public QObject
{
public:
    using Act = std::function<void(QWidget *)>;
    explicit ModalWatcher(Act act)
        : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activePopupWidget();
            if (!modal)
                modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            m_timer.stop();
            fired = true;
            seen = modal;
            m_act(modal);
        });
        m_timer.start(20);
    }
    bool fired = false;
    QPointer<QWidget> seen; // null again once that window is deleted

private:
    Act m_act;
    QTimer m_timer;
};

// Calls check every 20 ms until it returns true.
class Poller : public QObject
{
public:
    explicit Poller(std::function<bool()> check)
        : m_check(std::move(check))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_check())
                m_timer.stop();
        });
        m_timer.start(20);
    }

private:
    std::function<bool()> m_check;
    QTimer m_timer;
};
