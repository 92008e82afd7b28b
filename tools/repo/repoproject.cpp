#include "repoproject.h"

#include <QRegularExpression>

QStringList RepoProject::effectiveGroups() const
{
    QStringList result = groups;
    result << QStringLiteral("all") << QStringLiteral("name:") + name
           << QStringLiteral("path:") + path;
    if (!groups.contains(QLatin1String("notdefault")))
        result << QStringLiteral("default");
    return result;
}

QStringList RepoProject::splitGroups(const QString &value)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return value.split(separators, Qt::SkipEmptyParts);
}
