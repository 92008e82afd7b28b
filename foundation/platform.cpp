/*
 * Answers questions about the running program and about paths, and works before the application
 * object exists. Without that object, the executable's path comes from /proc/self/exe on Linux and
 * is empty elsewhere; its folder then falls back to the current directory. The path helpers
 * compare strings as spelt and never touch the file system.
 */
#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Platform {

QString executableName(const QString &baseName)
{
#ifdef Q_OS_WIN
    return baseName + QStringLiteral(".exe");
#else
    return baseName;
#endif
}

QString executableFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
#ifdef Q_OS_LINUX
    // Same source QCoreApplication uses on Linux.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return self;
#endif
    return QString();
}

QString executableDirPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString file = executableFilePath();
    return file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath();
}

QString qAppName()
{
    const QString fileName = QFileInfo(executableFilePath()).fileName();
    // Example: "tool.bin.exe" gives "tool". An empty path gives an empty name.
    return fileName.section(QLatin1Char('.'), 0, 0);
}

QStringList interfaceFontFallbacks()
{
    return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Droid Sans Fallback")};
}

QString withTrailingSlash(const QString &path)
{
    QString result = path;
    // Every trailing slash is stripped before one is added: "/a//" becomes "/a/", and "/" becomes
    // empty, then "/" again.
    while (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result + QLatin1Char('/');
}

bool isAtOrInside(const QString &path, const QString &folder)
{
    // withTrailingSlash(path).startsWith(withTrailingSlash(folder)), without
    // building either (the repository tool asks it for every project).
    const auto trimmed = [](QStringView value) {
        while (value.endsWith(QLatin1Char('/')))
            value.chop(1);
        return value;
    };
    const QStringView inner = trimmed(path);
    const QStringView outer = trimmed(folder);
    // Example: path "/a/bc" against folder "/a/b" starts with it, but the character after the
    // prefix is 'c', not '/', so the answer is false. The folder "/" trims to empty, and every
    // absolute path lies inside it.
    return inner.startsWith(outer) && (inner.size() == outer.size() || inner.at(outer.size()) == QLatin1Char('/'));
}

bool pathsOverlap(const QString &a, const QString &b)
{
    return isAtOrInside(a, b) || isAtOrInside(b, a);
}

} // namespace Platform
