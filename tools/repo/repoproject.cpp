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

QStringList RepoProject::splitGroups(const QString &value)
{
    QStringList groups;
    int start = 0;
    for (int at = 0; at <= value.size(); ++at) {
        if (at < value.size() && value.at(at) != QLatin1Char(',') && !value.at(at).isSpace())
            continue;
        if (at > start)
            groups << value.mid(start, at - start);
        start = at + 1;
    }
    return groups;
}
