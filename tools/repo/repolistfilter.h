#pragma once

#include "repoproject.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVector>

// Which projects `list` prints, apart from the checked-out test.
class RepoListFilter
{
public:
    // groups: group lists as `-g` gives them (each value may hold several
    // groups separated by commas or blanks), read in order as one list. A
    // project matches when the last entry that concerns it is a group it has
    // (RepoProject::hasGroup); an entry "-NAME" excludes the projects that
    // have NAME ("default,-darwin": every default project but the darwin
    // ones). A list of exclusions alone matches nothing, as the format has it.
    void setGroups(const QStringList &groups);
    // keys: project names or paths, exact; empty means every project.
    void setProjects(const QStringList &keys);
    // patterns: regular expressions matched against path or name without
    // regard to case; a pattern that is not a valid expression is matched
    // as plain text. A project must match one of them.
    void setPatterns(const QStringList &patterns);

    bool matches(const RepoProject &project) const;

    static QRegularExpression patternFor(const QString &text);

private:
    struct GroupEntry
    {
        QString group;
        bool excluded = false;
    };
    QVector<GroupEntry> m_groups;
    QStringList m_projects;
    QVector<QRegularExpression> m_patterns;
};

// Between the fields of a `list` line. No field may hold it: the program
// splits the line there (RepoManifest refuses such a manifest).
inline constexpr char kListFieldSeparator[] = " :,: ";

// One line of `list`: "PATH :,: NAME :,: URL" (without line end).
QString formatListLine(const RepoProject &project);
// The same line appended to *text.
void appendListLine(const RepoProject &project, QString *text);
