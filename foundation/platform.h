#pragma once

#include <QString>
#include <QStringList>

// What the program takes from the operating system, in one place per concern.
namespace Platform {

// Executable base names of an installation. Never add a suffix by hand:
// executableName() appends ".exe" where the system wants one.
inline constexpr char kMainProgram[] = "Korvan";
inline constexpr char kUpdaterProgram[] = "Update";
inline constexpr char kUninstallProgram[] = "Uninstall";
inline constexpr char kRepoTool[] = "repo_bin/repo";

// baseName plus ".exe" on Windows, baseName unchanged elsewhere.
QString executableName(const QString &baseName);

// Absolute path of the running executable, and its directory (forward slashes,
// no trailing slash), as QCoreApplication would report them. Both work before
// the application object exists.
QString executableFilePath();
QString executableDirPath();

// The running executable's file name up to its first dot ("Korvan" for
// Korvan.exe). Named after the helper the rest of the program calls; kept in
// this namespace because Qt has a global qAppName() of its own.
QString qAppName();

// Fonts that stand in for the Windows interface font "Microsoft YaHei" where it
// is missing: CJK faces that Debian packages, best first.
QStringList interfaceFontFallbacks();

// path with exactly one "/" at its end.
QString withTrailingSlash(const QString &path);

// Relations of absolute, cleaned paths, compared as they are spelt: resolve
// links first (canonical paths) wherever a link could hide the relation.
// path is folder or lies inside it ("/a/bc" is not inside "/a/b").
bool isAtOrInside(const QString &path, const QString &folder);
// One of the two is the other, lies inside it or holds it.
bool pathsOverlap(const QString &a, const QString &b);

} // namespace Platform
