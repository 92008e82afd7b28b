#include "repoproject.h"

#include <algorithm>

QStringList RepoProject::effectiveGroups() const
{
    QStringList result = groups;
    result << QStringLiteral("all") << QStringLiteral("name:") + name
           << QStringLiteral("path:") + path;
    if (!groups.contains(QLatin1String("notdefault")))
        result << QStringLiteral("default");
    return result;
}

namespace {

bool joinsDirectly(const QString &fetch)
{
    return fetch.endsWith(QLatin1Char(':')) || fetch.endsWith(QLatin1Char('/'));
}

} // namespace

QString RepoProject::url() const
{
    QString result;
    result.reserve(fetch.size() + 1 + name.size());
    appendUrl(&result);
    return result;
}

void RepoProject::appendUrl(QString *text) const
{
    text->append(fetch);
    if (!joinsDirectly(fetch))
        text->append(QLatin1Char('/'));
    text->append(name);
}

QStringList RepoProject::splitGroups(const QString &value)
{
    // Most projects declare one group: no separator, nothing to split.
    const auto separator = [](QChar c) { return c == QLatin1Char(',') || c.isSpace(); };
    if (!value.isEmpty() && std::none_of(value.cbegin(), value.cend(), separator))
        return QStringList{value};
    QStringList groups;
    int start = 0;
    for (int at = 0; at <= value.size(); ++at) {
        if (at < value.size() && !separator(value.at(at)))
            continue;
        if (at > start)
            groups << value.mid(start, at - start);
        start = at + 1;
    }
    return groups;
}
