/*
 * Makes the application object answer whether an instance with the same id runs, send messages to
 * it, and re-emit what arrives as messageReceived; a registered window can be brought to the front
 * on each message.
 */
#include "qtsingleapplication.h"

#include "instancechannel.h"
#include "startup.h"

QtSingleApplication::QtSingleApplication(const QString &id, int &argc, char **argv)
    : QApplication(argc, argv)
    , m_channel(new InstanceChannel(id, this))
{
    connect(m_channel, &InstanceChannel::messageReceived, this, &QtSingleApplication::messageReceived);
}

QtSingleApplication::~QtSingleApplication() = default;

bool QtSingleApplication::isRunning() const
{
    return m_channel->isRunning();
}

QString QtSingleApplication::id() const
{
    return m_channel->id();
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    return m_channel->sendMessage(message, timeout);
}

void QtSingleApplication::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_window = window;
    // Disconnecting first means repeated calls never connect twice, which would activate once per
    // duplicate.
    disconnect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow);
    if (activateOnMessage)
        connect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow);
}

void QtSingleApplication::activateWindow()
{
    // m_window is a QPointer, so a deleted window leaves it null and a message then does nothing.
    if (m_window)
        activateMainWindow(m_window);
}
