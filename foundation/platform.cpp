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
    while (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result + QLatin1Char('/');
}

bool isAtOrInside(const QString &path, const QString &folder)
{
    return withTrailingSlash(path).startsWith(withTrailingSlash(folder));
}

bool pathsOverlap(const QString &a, const QString &b)
{
    return isAtOrInside(a, b) || isAtOrInside(b, a);
}

} // namespace Platform
