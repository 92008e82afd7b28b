#pragma once

#include "appglobals.h"
#include "updaterecovery.h"

#include <QString>

class QWidget;

// The text a second start sends to the running instance. Its content is never
// inspected: any message brings the main window to the front.
inline constexpr char kActivationMessage[] = "raise_window_noop";
// A second start waits this long for the running instance to take the message.
inline constexpr int kActivationTimeoutMs = 100;

inline constexpr int kAppFontPointSize = 9;
inline constexpr char kWindowIconPath[] = ":/resources/images/logo/2.png";
inline constexpr int kMainWindowWidth = 1024;
inline constexpr int kMainWindowHeight = 600;

// The application attributes that must be set before the application object
// is made: high-DPI scaling and pixmaps, and GL contexts shared with the web
// engine.
void setApplicationAttributes();

// The main program's name, version, font (with its CJK stand-ins), window
// icon and Qt's Chinese translations (installQtTranslations, qttranslations.h), set on the
// application object.
void applyApplicationIdentity();

// An update that was cut off (a staging folder of Update's left in temp/)
// is finished or rolled back by UpdateRecovery, and this waits for it
// without a window (the program's start shows its progress instead, see
// recoverUpdateAtStart). Nothing is run when temp/ holds no staging folder.
// True when Update ran and the installation is whole again.
bool finishInterruptedUpdate(const QString &appDirPath);

// The installation directory (as applicationDirPath gives it) + "/korvan",
// with every "/" removed: C:/Tools/App gives C:ToolsAppkorvan.
QString instanceId(const QString &appDirPath);

// Shows window, keeps only its maximised bit, activates and raises it.
// Used for a second start's message and the tray icon's double click.
void activateMainWindow(QWidget *window);
