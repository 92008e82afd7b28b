#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <unistd.h>

// A StatusNotifierItem notification area for tests, on the session bus the
// test runs with (a private one: korvan_add_test ... DBUS): it owns
// org.kde.StatusNotifierWatcher, says a host is registered, records the
// items that register with it, and clicks them as a host does. Qt then makes
// QSystemTrayIcon a StatusNotifierItem, as under KDE Plasma or GNOME with the
// AppIndicator extension.
//
// It answers on a bus connection of its own, served by a thread of its own:
// Qt asks the watcher with blocking calls from the GUI thread.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_items << service;
        }
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

class StatusNotifierHost
{
public:
    static constexpr char kConnectionName[] = "korvan-test-status-notifier-host";

    StatusNotifierHost()
    {
        m_watcher.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_watcher,
            [this] {
                m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(kConnectionName));
                m_running = m_bus.isConnected()
                            && m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                                        | QDBusConnection::ExportAllProperties)
                            && m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))
                            && m_bus.registerService(QStringLiteral("org.kde.StatusNotifierHost-%1").arg(getpid()));
            },
            Qt::BlockingQueuedConnection);
    }
    ~StatusNotifierHost()
    {
        QMetaObject::invokeMethod(
            &m_watcher,
            [this] {
                m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
                m_bus = QDBusConnection(QString());
                QDBusConnection::disconnectFromBus(QLatin1String(kConnectionName));
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    StatusNotifierHost(const StatusNotifierHost &) = delete;
    StatusNotifierHost &operator=(const StatusNotifierHost &) = delete;

    bool isRunning() const { return m_running; }
    // The bus names of the items registered so far, oldest first.
    QStringList items() const { return m_watcher.items(); }

    // A host's click on item: "Activate" (the primary button) or
    // "SecondaryActivate" (the middle button), at a screen point. Sent
    // without waiting for the answer: the item lives on the GUI thread.
    void click(const QString &item, const char *method) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QLatin1String(method));
        call << 10 << 10;
        m_bus.send(call);
    }

private:
    QThread m_thread;
    StatusNotifierWatcher m_watcher;
    QDBusConnection m_bus{QString()};
    bool m_running = false;
};
