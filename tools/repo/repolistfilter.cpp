/*
 * Selects projects for `list` by three optional criteria, names or paths, groups, and
 * case-insensitive expressions, each set call replacing that criterion; matches requires a project
 * to pass every criterion that is set. Also writes a project's list line, path, name and URL
 * joined by kListFieldSeparator, into room made in one step.
 */
#include "repolistfilter.h"

#include <algorithm>

namespace {

// Before a group of a `-g` list: the projects of that group are left out.
constexpr QLatin1Char kExcludedGroupMark('-');

} // namespace

void RepoListFilter::setGroups(const QStringList &groups)
{
    m_groups.clear();
    for (const QString &value : groups) {
        // One -g value may name several groups; a leading "-" marks a group whose projects are
        // left out.
        for (const QString &entry : RepoProject::splitGroups(value)) {
            const bool excluded = entry.startsWith(kExcludedGroupMark);
            m_groups.append({excluded ? entry.mid(1) : entry, excluded});
        }
    }
}

void RepoListFilter::setProjects(const QStringList &keys)
{
    m_projects.clear();
    for (QString key : keys) {
        // Trailing slashes are dropped so "a/b/" finds path "a/b"; a lone "/" is kept.
        while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
            key.chop(1);
        m_projects << key;
    }
}

void RepoListFilter::setPatterns(const QStringList &patterns)
{
    m_patterns.clear();
    for (const QString &text : patterns)
        m_patterns << patternFor(text);
}

QRegularExpression RepoListFilter::patternFor(const QString &text)
{
    QRegularExpression pattern(text, QRegularExpression::CaseInsensitiveOption);
    // A text that is no valid expression is looked for literally, still without regard to case:
    // "a[b" finds "a[b".
    if (!pattern.isValid())
        pattern.setPattern(QRegularExpression::escape(text));
    return pattern;
}

bool RepoListFilter::matches(const RepoProject &project) const
{
    if (!m_projects.isEmpty() && !m_projects.contains(project.name) && !m_projects.contains(project.path))
        return false;
    if (!m_groups.isEmpty()) {
        bool selected = false;
        for (const GroupEntry &entry : m_groups) {
            // Entries apply in order and a later one wins: with "default,-notdefault" a project in
            // both groups is selected, then left out again. An entry that could not change
            // selected is skipped.
            if (selected == entry.excluded && project.hasGroup(entry.group))
                selected = !entry.excluded;
        }
        if (!selected)
            return false;
    }
    if (!m_patterns.isEmpty()) {
        const auto hit = [&project](const QRegularExpression &pattern) {
            return pattern.match(project.path).hasMatch() || pattern.match(project.name).hasMatch();
        };
        // One pattern hitting the path or the name is enough.
        if (std::none_of(m_patterns.cbegin(), m_patterns.cend(), hit))
            return false;
    }
    return true;
}

QString formatListLine(const RepoProject &project)
{
    QString line;
    appendListLine(project, &line);
    return line;
}

// Appends to what text already holds and adds no line break, so callers can build many lines in
// one string.
void appendListLine(const RepoProject &project, QString *text)
{
    // Sized once and filled in place: `list` writes thousands of lines, and
    // six appends cost more than the copying.
    const QLatin1String separator(kListFieldSeparator);
    const int start = text->size();
    const int urlSize = project.urlSize();
    // The string grows once by the sizes of the five parts, the URL's as urlSize gives it; out
    // then walks through that room.
    text->resize(start + project.path.size() + separator.size() + project.name.size() + separator.size() + urlSize);
    QChar *out = text->data() + start;
    const auto put = [&out](QStringView part) { out = std::copy(part.cbegin(), part.cend(), out); };
    const auto putSeparator = [&out, separator] {
        for (const char c : separator)
            *out++ = QLatin1Char(c);
    };
    put(project.path);
    putSeparator();
    put(project.name);
    putSeparator();
    project.writeUrl(out);
}
