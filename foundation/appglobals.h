#pragma once

#include <QString>

// Process-wide defaults and settings of the main program, kept apart from
// the code that loads them (appenvironment.h) so that units without a window
// can read them. Written only in the GUI thread; nothing guards them.

// The main program's name: the application name, the main window's title.
inline constexpr char kProductName[] = "Korvan";
inline constexpr char kDefaultHighlightColor[] = "#34c388";

extern QString g_highlightColor;      // accent colour, "#rrggbb"; read at every paint
extern const QString g_textColor;     // Palette::kText
extern const QString g_appFontFamily; // "Microsoft YaHei"
extern QString g_appDirPath;          // installation directory, one trailing "/"
extern QString g_parentDirPath;       // workspace root (its parent), one trailing "/"
extern QString g_configFile;          // "config.ini" until initAppEnvironment
extern bool g_updateManifest;
extern bool g_giteeOnly;
extern bool g_systemWebView;
extern bool g_customGitUrl;
extern bool g_quitApp;
extern bool g_isLoggedIn;             // set by every sign-in, cleared by log-out
extern bool g_catalogBusy;            // the product view is rebuilding; the product tree refuses presses

// Sets g_appDirPath to appDir (forward slashes, one trailing "/") and
// g_parentDirPath to its workspace root. Part of initAppEnvironment; tests of
// units without a window call it alone.
void setInstallationPaths(const QString &appDir);

// The workspace root of an installation directory: its parent, absolute, with
// one trailing "/" ("/" for an installation at the file-system root).
QString workspaceRootOf(const QString &appDirPath);
