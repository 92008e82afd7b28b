/*
 * Defines the process-wide settings with start values that hold until initAppEnvironment loads
 * config.ini. It also derives the two directory globals from an installation directory:
 * setInstallationPaths normalises the directory and takes its parent through workspaceRootOf.
 */
#include "appglobals.h"

#include "palette.h"
#include "platform.h"

#include <QDir>
#include <QFileInfo>

QString g_highlightColor = QLatin1String(kDefaultHighlightColor);
const QString g_textColor = QLatin1String(Palette::kText);
const QString g_appFontFamily = QStringLiteral("Microsoft YaHei");
QString g_appDirPath;
QString g_parentDirPath;
QString g_configFile = QStringLiteral("config.ini");
bool g_updateManifest = true;
bool g_giteeOnly = false;
bool g_systemWebView = false;
bool g_customGitUrl = false;
bool g_quitApp = false;
bool g_isLoggedIn = false;
bool g_catalogBusy = false;

void setInstallationPaths(const QString &appDir)
{
    g_appDirPath = Platform::withTrailingSlash(QDir::fromNativeSeparators(appDir));
    g_parentDirPath = workspaceRootOf(g_appDirPath);
}

QString workspaceRootOf(const QString &appDirPath)
{
    // cleanPath drops ".", ".." and the trailing "/", so "/opt/k/./bin/" becomes "/opt/k/bin",
    // whose root is "/opt/k/".
    const QString dir = QDir::cleanPath(QDir(appDirPath).absolutePath());
    // QFileInfo stops at the root, where "/.." would not.
    return Platform::withTrailingSlash(QFileInfo(dir).absolutePath());
}
