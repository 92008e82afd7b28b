#pragma once

#include <QByteArray>
#include <QString>

// Starting the main program with the user's desktop session.
//
// Linux: an XDG autostart entry $XDG_CONFIG_HOME/autostart/<qAppName>.desktop
// (default ~/.config/autostart) whose Exec runs autorun.sh in the installation
// directory, which in turn starts the main program by its absolute path.
// Windows: the value <qAppName> of the current user's Run key, holding the
// native path of autorun.bat in the installation directory.
//
// In both, the script in the installation directory is rewritten at every
// start of the first instance (refresh) and never deleted; the entry alone
// says whether autorun is on. Writing either fails silently with a debug
// line: start-up goes on.
namespace AutoStart {

#ifdef Q_OS_WIN
inline constexpr char kScriptName[] = "autorun.bat";
#else
inline constexpr char kScriptName[] = "autorun.sh";
#endif

// The script of the installation directory appDirPath (one trailing "/").
QString scriptPath(const QString &appDirPath);

// Autorun is on: the entry exists and names something to run (Linux: the
// file exists and desktopEntryEnabled holds for it; Windows: the Run value
// exists and is not empty).
bool isEnabled();
// On: writes the entry for the installation's script. Off: removes it. The
// script itself is left as it is.
void setEnabled(bool on, const QString &appDirPath);
// Re-points an entry that runs something else at this installation's script
// (for instance after the installation was moved); never creates one. Then
// rewrites the script.
void refresh(const QString &appDirPath);

// Where the Linux entry of the running program lives, and that of the
// program programName (an executable's base name, which names its entry).
QString desktopEntryPath();
QString desktopEntryPath(const QString &programName);

// The texts, the same on every system so that each is tested everywhere.

// text as one word of the POSIX shell: in single quotes, a single quote
// written as '\'' so that blanks, quotes, "$" and backticks stay literal.
QString shellQuoted(const QString &text);
// autorun.sh: starts programPath, replacing the shell.
QByteArray unixScript(const QString &programPath);
// path as one argument of a desktop entry's Exec value: in double quotes with
// '"', '`', '$' and '\' escaped by a backslash, then the value's own escapes
// (a backslash doubled, line breaks and tabs as \n \r \t) and "%" doubled, as
// the Desktop Entry Specification asks.
QString desktopExecArgument(const QString &path);
// The entry's Exec value for a script: sh with the script as its argument, so
// that the launcher need not find the script itself as a program (GLib looks
// for the program before it expands "%%") and a lost executable bit does not
// matter.
QString desktopExec(const QString &scriptPath);
// A complete entry: Type=Application, Name and Exec.
QByteArray desktopEntry(const QString &name, const QString &exec);
// The Exec value of the entry's [Desktop Entry] group as written, without
// the blanks around it; empty when there is none.
QString desktopEntryExec(const QByteArray &entry);
// A value of the entry's [Desktop Entry] group as written, without the
// blanks around it; empty when there is none.
QString desktopEntryValue(const QByteArray &entry, const char *key);
// The desktop session starts the entry: it has an Exec value, and neither
// Hidden=true nor X-GNOME-Autostart-enabled=false (booleans read as GLib
// reads them: "true" or "1", "false" or "0"; any other value is the default).
bool desktopEntryEnabled(const QByteArray &entry);
// The entry with the Exec value of its [Desktop Entry] group replaced (added
// when missing); every other line is kept.
QByteArray withDesktopEntryExec(const QByteArray &entry, const QString &exec);
// autorun.bat: "@echo off", CR LF, then "start " and the program path with no
// line end; a batPath with a blank gives start "" "<path>". The program path
// is batPath with every "autorun.bat" replaced by exeFileName. Latin-1.
QByteArray windowsBatch(const QString &batPath, const QString &exeFileName);

} // namespace AutoStart

// Called once by main after the environment is set up: AutoStart::refresh
// for this installation (g_appDirPath).
void refreshAutoStart();
