#pragma once

#include "appglobals.h"
#include "installationlayout.h"

#include <QString>
#include <QVariant>

// Loading and storing the settings of the main program; the globals they
// fill are in appglobals.h.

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
// the temp folder (private to the user, see PrivateFolder), the directory
// globals, config.ini, deploy.ini, the settings and the style sheet. Runs
// once, before any window exists.
void initAppEnvironment();
// The same for an installation directory given explicitly (tests run on
// temporary installations).
void initAppEnvironment(const QString &appDir);

QVariant readSetting(const QString &group, const QString &key, const QVariant &defaultValue);
void writeSetting(const QString &group, const QString &key, const QVariant &value);

// A switch of group "Setting" (key one of the kKey constants): "true" or
// "false" as written, also yes/no and 1/0 in any case, and an empty value
// off. Any other value gives defaultValue, not true, with a debug line
// naming the key. The settings loaded at start are read the same way.
bool readSwitchSetting(const char *key, bool defaultValue);

// Loads the application style sheet, puts the accent colour in and applies it
// to the application. A highlight colour that is not "#rrggbb" is replaced by
// the default accent in the sheet (Qt drops a whole sheet over one bad value).
void applyStyleSheet();

// True for "#rrggbb" (hex digits in either case).
bool isSheetColour(const QString &colour);

// Makes the compiled-in resources (:/resources/...) available. Safe to call
// any number of times; everything that opens a resource calls it.
void initKorvanResources();
