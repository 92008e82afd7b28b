/*
 * Builds a project's implicit groups and its fetch address, and splits group lists. hasGroup
 * answers the same question as effectiveGroups without building the list, so the two must stay in
 * step. The address is made in two steps: urlSize gives the exact length, then writeUrl fills it,
 * so appendUrl grows the caller's string once per project.
 */
#include "repoproject.h"

#include <algorithm>

namespace {

template <int N>
constexpr QLatin1String latin1(const char (&text)[N])
{
    // N counts the closing null: latin1("all") has N 4 and length 3.
    return QLatin1String(text, N - 1);
}

// The groups every project has without declaring them.
constexpr QLatin1String kAllGroup = latin1("all");
constexpr QLatin1String kDefaultGroup = latin1("default");
constexpr QLatin1String kNotDefaultGroup = latin1("notdefault"); // declared: no kDefaultGroup
constexpr QLatin1String kNameGroupPrefix = latin1("name:");
constexpr QLatin1String kPathGroupPrefix = latin1("path:");

} // namespace

QStringList RepoProject::effectiveGroups() const
{
    QStringList result = groups;
    result << kAllGroup << kNameGroupPrefix + name << kPathGroupPrefix + path;
    if (!groups.contains(kNotDefaultGroup))
        result << kDefaultGroup;
    return result;
}

bool RepoProject::hasGroup(const QString &group) const
{
    if (groups.contains(group) || group == kAllGroup)
        return true;
    if (group == kDefaultGroup)
        return !groups.contains(kNotDefaultGroup);
    const auto implicit = [&group](QLatin1String prefix, const QString &value) {
        // Compares the length first, so "name:" + name never gets built: group "name:foo" against
        // name "foo" is 9 == 5 + 4, then the tail is compared.
        return group.size() == prefix.size() + value.size() && group.startsWith(prefix)
            && QStringView(group).mid(prefix.size()) == value;
    };
    return implicit(kNameGroupPrefix, name) || implicit(kPathGroupPrefix, path);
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
    appendUrl(&result);
    return result;
}

void RepoProject::appendUrl(QString *text) const
{
    const int start = text->size();
    text->resize(start + urlSize());
    writeUrl(text->data() + start);
}

int RepoProject::urlSize() const
{
    // Must count exactly what writeUrl writes, since appendUrl resizes to it before writing.
    return fetch.size() + (joinsDirectly(fetch) ? 0 : 1) + name.size();
}

void RepoProject::writeUrl(QChar *out) const
{
    out = std::copy(fetch.cbegin(), fetch.cend(), out);
    if (!joinsDirectly(fetch))
        *out++ = QLatin1Char('/');
    std::copy(name.cbegin(), name.cend(), out);
}

QStringList RepoProject::splitGroups(const QString &value)
{
    // Most projects declare one group: no separator, nothing to split.
    const auto separator = [](QChar c) { return c == QLatin1Char(',') || c.isSpace(); };
    // An empty value falls through to the loop and yields an empty list.
    if (!value.isEmpty() && std::none_of(value.cbegin(), value.cend(), separator))
        return QStringList{value};
    QStringList groups;
    int start = 0;
    // at reaches value.size() so the last name is taken. Runs of separators leave empty ranges,
    // which at > start skips: "a, b" gives "a" and "b".
    for (int at = 0; at <= value.size(); ++at) {
        if (at < value.size() && !separator(value.at(at)))
            continue;
        if (at > start)
            groups << value.mid(start, at - start);
        start = at + 1;
    }
    return groups;
}
