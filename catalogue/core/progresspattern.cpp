/*
 * Pulls the fetch percentage out of one output line of the repository tool with a regular
 * expression built once.
 */
#include "progresspattern.h"

#include <QRegularExpression>

qint64 progressPercent(const QString &line)
{
    // \d is ASCII only without UseUnicodePropertiesOption.
    static const QRegularExpression pattern(QStringLiteral("(\\d+)% \\(\\d+/\\d+\\)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    // A digit run too long for qint64 fails toLongLong and gives -1.
    const qint64 percent = match.capturedRef(1).toLongLong(&ok);
    return ok ? percent : -1;
}
