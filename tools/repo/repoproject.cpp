#include "repoproject.h"

QStringList RepoProject::effectiveGroups() const
{
    QStringList result = groups;
    result << QStringLiteral("all") << QStringLiteral("name:") + name
           << QStringLiteral("path:") + path;
    if (!groups.contains(QLatin1String("notdefault")))
        result << QStringLiteral("default");
    return result;
}
