/*
 * Checks a package entry's name and joins it to the target folder, refusing any name that, once
 * cleaned, ends at the folder itself or outside it.
 */
#include "entrypath.h"

#include "platform.h"

#include <QDir>
#include <QRegularExpression>

QString resolveEntryPath(const QString &targetDir, const QString &entryName)
{
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (entryName.isEmpty() || entryName.startsWith(QLatin1Char('/'))
        || entryName.contains(QLatin1Char('\\')) || driveLetter.match(entryName).hasMatch())
        return QString();
    for (const QChar c : entryName) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }

    const QString root = Platform::withTrailingSlash(QDir::cleanPath(targetDir));
    // With root "/opt/k/", the name "a/../../x" cleans to "/opt/x", which lacks the root prefix
    // and is refused.
    const QString resolved = QDir::cleanPath(root + entryName);
    // Also false for targetDir itself, which cleanPath gives without the "/".
    if (!resolved.startsWith(root))
        return QString();
    return resolved;
}
