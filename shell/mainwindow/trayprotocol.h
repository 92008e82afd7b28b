#pragma once

#include <QString>

// How the desktop's notification area talks to QSystemTrayIcon. Qt 5.15's
// Unix platform themes (generic, KDE, GNOME; on X11 and Wayland) make the
// icon a StatusNotifierItem on the session bus when a StatusNotifierWatcher
// there reports a registered host (KDE Plasma, GNOME with the AppIndicator
// extension, XFCE's plugin); otherwise the X11 platform embeds it in an
// XEmbed tray. A StatusNotifierItem tray reports a click on the icon only as
// QSystemTrayIcon::Trigger, never as DoubleClick.
namespace TrayProtocol {

inline constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
inline constexpr char kHostRegisteredProperty[] = "IsStatusNotifierHostRegistered";

// The platform plugin's themes are the ones that can choose a
// StatusNotifierItem tray ("xcb", "wayland", "wayland-egl", ...).
bool platformMayUseStatusNotifier(const QString &platformName);

// Asks as Qt does: the platform may use one, the session bus is there, and
// its watcher says a host is registered. Blocks on the bus for the answer;
// ask once, when the tray icon is made (Qt keeps its first answer too).
bool isStatusNotifierTray();

} // namespace TrayProtocol
