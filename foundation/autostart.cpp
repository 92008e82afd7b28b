/*
 * Keeps the session autostart of the main program in step with its installation directory. On
 * Linux the switch is an XDG desktop entry whose Exec runs the installation's shell script through
 * sh; on Windows a per-user Run registry value names the batch script. The text builders are
 * compiled on every system, while isEnabled, setEnabled and refresh have one body per platform.
 * setEnabled alone creates or removes the entry; refresh only re-points an existing one and then
 * rewrites the script.
 */
#include "autostart.h"

#include "appglobals.h"
#include "platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr char kDesktopGroup[] = "[Desktop Entry]";
constexpr char kExecKey[] = "Exec";
// Keys by which a desktop environment leaves an autostart entry unstarted.
constexpr char kHiddenKey[] = "Hidden";
constexpr char kGnomeEnabledKey[] = "X-GNOME-Autostart-enabled";
constexpr char kWindowsScriptName[] = "autorun.bat";

// Writes bytes to path in one step (a reader sees the old or the new file).
bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {})
{
    // QSaveFile writes a temporary file and renames it over path at commit. A failed open or a
    // short write returns before commit, so the old file stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qDebug().noquote() << "autostart: cannot write" << path << file.errorString();
        return false;
    }
    if (permissions && !QFile::setPermissions(path, permissions)) {
        qDebug().noquote() << "autostart: cannot set the permissions of" << path;
        return false;
    }
    return true;
}

// The key of a "key=value" line, or empty for comments, groups and blanks.
QString lineKey(const QString &line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    // A line with no "=" (a group, a blank) or one starting with "#" has no key; "Exec = sh x"
    // gives "Exec".
    if (equals < 0 || line.startsWith(QLatin1Char('#')))
        return QString();
    return line.left(equals).trimmed();
}

bool isGroupLine(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('['));
}

// A desktop entry's boolean as GLib's key-file reader takes it; fallback for
// a missing or unreadable value.
bool entryBoolean(const QString &value, bool fallback)
{
    // Matched exactly: "True" or "yes" gives fallback, as an unreadable value does.
    if (value == QLatin1String("true") || value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0"))
        return false;
    return fallback;
}

#ifndef Q_OS_WIN
QString programPath(const QString &appDirPath)
{
    return appDirPath + Platform::executableName(Platform::qAppName());
}

QString expectedExec(const QString &appDirPath)
{
    return AutoStart::desktopExec(AutoStart::scriptPath(appDirPath));
}

QByteArray readEntry()
{
    // Empty bytes for a missing or unreadable file, which desktopEntryExec reads as no Exec.
    QFile file(AutoStart::desktopEntryPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
#else
constexpr char kRunKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

QString nativeScriptPath(const QString &appDirPath)
{
    return AutoStart::scriptPath(appDirPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}
#endif

} // namespace

namespace AutoStart {

QString scriptPath(const QString &appDirPath)
{
    return appDirPath + QLatin1String(kScriptName);
}

QString desktopEntryPath()
{
    return desktopEntryPath(Platform::qAppName());
}

QString desktopEntryPath(const QString &programName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
           + programName + QStringLiteral(".desktop");
}

#ifndef Q_OS_WIN

bool isEnabled()
{
    return QFileInfo::exists(desktopEntryPath()) && desktopEntryEnabled(readEntry());
}

void setEnabled(bool on, const QString &appDirPath)
{
    const QString path = desktopEntryPath();
    if (!on) {
        // A missing entry already means off, so only an existing one is removed; the script stays.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qDebug().noquote() << "autostart: cannot remove" << path;
        return;
    }
    // The autostart folder may not exist yet for this user.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qDebug().noquote() << "autostart: cannot make the folder of" << path;
        return;
    }
    // A new entry replaces any file there whole, other keys included; refresh instead keeps them.
    writeFile(path, desktopEntry(Platform::qAppName(), expectedExec(appDirPath)));
}

void refresh(const QString &appDirPath)
{
    const QByteArray entry = readEntry();
    const QString exec = desktopEntryExec(entry);
    const QString wanted = expectedExec(appDirPath);
    // An empty Exec means no entry, or one without Exec, and that is left as it is. Only an entry
    // naming another command is rewritten, with its other lines kept.
    if (!exec.isEmpty() && exec != wanted)
        writeFile(desktopEntryPath(), withDesktopEntryExec(entry, wanted));

    // The script is rewritten at every call, owner rwx and group and others rx, so a moved
    // installation's script starts its own program.
    writeFile(scriptPath(appDirPath), unixScript(programPath(appDirPath)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

#else

bool isEnabled()
{
    QSettings run(QLatin1String(kRunKey), QSettings::NativeFormat);
    return !run.value(Platform::qAppName()).toString().isEmpty();
}

void setEnabled(bool on, const QString &appDirPath)
{
    QSettings run(QLatin1String(kRunKey), QSettings::NativeFormat);
    if (on)
        run.setValue(Platform::qAppName(), nativeScriptPath(appDirPath));
    else
        run.remove(Platform::qAppName());
}

void refresh(const QString &appDirPath)
{
    {
        QSettings run(QLatin1String(kRunKey), QSettings::NativeFormat);
        const QString value = run.value(Platform::qAppName()).toString();
        const QString wanted = nativeScriptPath(appDirPath);
        // As on Linux, an absent or empty value stays absent; only a different one is replaced.
        if (!value.isEmpty() && value != wanted) {
            run.setValue(Platform::qAppName(), wanted);
            run.sync();
        }
    }
    QFile file(scriptPath(appDirPath));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qDebug().noquote() << "autostart: cannot write" << file.fileName();
        return;
    }
    file.write(windowsBatch(scriptPath(appDirPath), Platform::executableName(Platform::qAppName())));
}

#endif

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // Each ' closes the quote, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QByteArray unixScript(const QString &programPath)
{
    // exec lets the program take over the shell's process instead of running as its child.
    return QByteArrayLiteral("#!/bin/sh\n") + QByteArrayLiteral("exec ") + shellQuoted(programPath).toUtf8() + '\n';
}

QString desktopExecArgument(const QString &path)
{
    QString quoted = QStringLiteral("\"");
    // First pass, Exec's own quoting: /x$y becomes "/x\$y" with the double quotes.
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');

    QString value;
    value.reserve(quoted.size() + 8);
    // Second pass, the escapes of any key-file string plus "%" doubled against field codes:
    // "/x\$y" ends as "/x\\$y", and 50% as 50%%.
    for (const QChar c : qAsConst(quoted)) {
        switch (c.unicode()) {
        case '\\': value += QLatin1String("\\\\"); break;
        case '\n': value += QLatin1String("\\n"); break;
        case '\r': value += QLatin1String("\\r"); break;
        case '\t': value += QLatin1String("\\t"); break;
        case '%': value += QLatin1String("%%"); break;
        default: value += c; break;
        }
    }
    return value;
}

QString desktopExec(const QString &scriptPath)
{
    return QStringLiteral("sh ") + desktopExecArgument(scriptPath);
}

QByteArray desktopEntry(const QString &name, const QString &exec)
{
    return QByteArray(kDesktopGroup) + '\n' + "Type=Application\n" + "Name=" + name.toUtf8() + '\n' + kExecKey
           + '=' + exec.toUtf8() + '\n';
}

QString desktopEntryExec(const QByteArray &entry)
{
    return desktopEntryValue(entry, kExecKey);
}

bool desktopEntryEnabled(const QByteArray &entry)
{
    // Hidden turns the entry off only when true, and X-GNOME-Autostart-enabled only when false;
    // missing or unreadable values take those defaults.
    return !desktopEntryExec(entry).isEmpty() && !entryBoolean(desktopEntryValue(entry, kHiddenKey), false)
           && entryBoolean(desktopEntryValue(entry, kGnomeEnabledKey), true);
}

QString desktopEntryValue(const QByteArray &entry, const char *key)
{
    // Only lines after a [Desktop Entry] line and before the next group count. The first matching
    // key wins, and trimmed drops the "\r" of CRLF files.
    bool inGroup = false;
    const QStringList lines = QString::fromUtf8(entry).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (isGroupLine(line)) {
            inGroup = line.trimmed() == QLatin1String(kDesktopGroup);
            continue;
        }
        if (inGroup && lineKey(line) == QLatin1String(key))
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return QString();
}

QByteArray withDesktopEntryExec(const QByteArray &entry, const QString &exec)
{
    const QString execLine = QLatin1String(kExecKey) + QLatin1Char('=') + exec;
    QStringList lines = QString::fromUtf8(entry).split(QLatin1Char('\n'));
    bool inGroup = false;
    // groupEnd is the line after the group's last non-blank line, where a missing Exec goes, so it
    // stays ahead of blank lines that close the group.
    int groupEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isGroupLine(lines.at(i))) {
            // The group after ours ends the search: our group has no Exec.
            if (inGroup)
                break;
            inGroup = lines.at(i).trimmed() == QLatin1String(kDesktopGroup);
            if (inGroup)
                groupEnd = i + 1;
            continue;
        }
        if (!inGroup)
            continue;
        if (lineKey(lines.at(i)) == QLatin1String(kExecKey)) {
            lines[i] = execLine;
            return lines.join(QLatin1Char('\n')).toUtf8();
        }
        if (!lines.at(i).trimmed().isEmpty())
            groupEnd = i + 1;
    }
    if (groupEnd < 0) {
        // No group at all: the entry starts with one.
        lines.prepend(QLatin1String(kDesktopGroup));
        groupEnd = 1;
    }
    lines.insert(groupEnd, execLine);
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QByteArray windowsBatch(const QString &batPath, const QString &exeFileName)
{
    // start takes a first quoted argument as the window title, hence the empty "" before a path
    // with blanks.
    QString line = batPath.contains(QLatin1Char(' '))
                       ? QStringLiteral("start \"\" \"") + batPath + QLatin1Char('"')
                       : QStringLiteral("start ") + batPath;
    // The script's name is swapped for the executable's: C:\K\autorun.bat with app.exe gives start
    // C:\K\app.exe.
    line.replace(QLatin1String(kWindowsScriptName), exeFileName);
    return QByteArrayLiteral("@echo off\r\n") + line.toLatin1();
}

} // namespace AutoStart

void refreshAutoStart()
{
    // g_appDirPath must already be set, as initAppEnvironment does.
    AutoStart::refresh(g_appDirPath);
}
