/*
 * Repeats Qt's own test of whether the tray icon becomes a StatusNotifierItem rather than an
 * XEmbed icon. The platform name is filtered first, then the watcher on the session bus is asked,
 * in a blocking Properties.Get call, whether a host is registered.
 */
#include "trayprotocol.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
} // namespace

namespace TrayProtocol {

bool platformMayUseStatusNotifier(const QString &platformName)
{
    // "xcb" must match exactly; any name beginning with "wayland" passes, such as "wayland-egl".
    return platformName == QLatin1String("xcb") || platformName.startsWith(QLatin1String("wayland"));
}

bool isStatusNotifierTray()
{
    if (!platformMayUseStatusNotifier(QGuiApplication::platformName()))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(kWatcherService), QLatin1String(kWatcherPath),
                                                      QLatin1String(kPropertiesInterface), QStringLiteral("Get"));
    get << QLatin1String(kWatcherService) << QLatin1String(kHostRegisteredProperty);
    const QDBusMessage reply = bus.call(get);
    // An error reply, such as no watcher on the bus, or a reply with no argument, counts as no
    // host.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Get returns the property wrapped in a variant, so it is unwrapped before toBool().
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

} // namespace TrayProtocol
