#pragma once

#include "installationlayout.h"

#include <QString>
#include <QVariant>

// Process-wide defaults and settings of the main program. Written only in the
// GUI thread; nothing guards them.

inline constexpr char kDefaultHighlightColor[] = "#34c388";

extern QString g_highlightColor;      // accent colour, "#rrggbb"; read at every paint
extern const QString g_textColor;     // "#f2f2f2"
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

// config.ini, group "Setting".
inline constexpr char kSettingGroup[] = "Setting";
inline constexpr char kKeyAutoLogin[] = "AutoLogin";
inline constexpr char kKeyUpdateManifest[] = "UpdateManifest";
inline constexpr char kKeyGiteeOnly[] = "GiteeOnly";
inline constexpr char kKeySystemWebView[] = "SystemWebView";
inline constexpr char kKeyCustomGitUrl[] = "CustomGitUrl";
inline constexpr char kKeyQuitApp[] = "QuitApp";
inline constexpr char kKeyHightColor[] = "HightColor";
inline constexpr char kKeySuperAdminName[] = "SuperAdminName";

// Start-up preparation for the executable's own directory: UTF-8 locale codec,
// the temp folder, the directory globals, config.ini, deploy.ini, the settings
// and the style sheet. Runs once, before any window exists.
void initAppEnvironment();
// The same for an installation directory given explicitly (tests run on
// temporary installations).
void initAppEnvironment(const QString &appDir);

QVariant readSetting(const QString &group, const QString &key, const QVariant &defaultValue);
void writeSetting(const QString &group, const QString &key, const QVariant &value);

// Loads the application style sheet, puts the accent colour in and applies it
// to the application. A highlight colour that is not "#rrggbb" is replaced by
// the default accent in the sheet (Qt drops a whole sheet over one bad value).
void applyStyleSheet();

// The workspace root of an installation directory: its parent, absolute, with
// one trailing "/" ("/" for an installation at the file-system root).
QString workspaceRootOf(const QString &appDirPath);

// True for "#rrggbb" (hex digits in either case).
bool isSheetColour(const QString &colour);

// Makes the compiled-in resources (:/resources/...) available. Safe to call
// any number of times; everything that opens a resource calls it.
void initKorvanResources();
