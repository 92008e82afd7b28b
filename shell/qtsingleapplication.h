#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

class InstanceChannel;

// The application object of the main program, one running instance per id.
// A second start finds isRunning() true, sends its message and ends; the
// running instance receives it through messageReceived() on the GUI thread.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(const QString &id, int &argc, char **argv);
    ~QtSingleApplication() override;

    bool isRunning() const;
    QString id() const;
    // Delivers message to the running instance, waiting at most timeout ms.
    bool sendMessage(const QString &message, int timeout = 5000);

    // Registers the window that a message brings to the front; with
    // activateOnMessage every message runs the activation sequence on it.
    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const { return m_window; }

public slots:
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    InstanceChannel *m_channel = nullptr;
    QPointer<QWidget> m_window;
};
