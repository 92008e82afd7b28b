#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One project line of the repository tool's `list` output:
// "PATH :,: NAME :,: URL".
struct RepoListEntry
{
    int position = 0; // the line's position in the output, counting every line from 0
    QString path;     // relative to the workspace root
    QString name;     // the name the tool syncs the project by
    QString url;      // the remote address
};

// The `list` command lines and the reading of their output.
namespace RepoListOutput {

inline constexpr char kFieldSeparator[] = " :,: ";

// Every project of a group, checked out or not.
QStringList allOfGroupArguments(const QString &group);
// The names of a group's projects that are checked out (one name a line).
QStringList namesOfGroupArguments(const QString &group);
// The group's projects that are checked out.
QStringList checkedOutOfGroupArguments(const QString &group);
// The projects whose entry matches text: every one when all is set, else
// only the checked-out ones. text is passed as one argument, as typed.
QStringList searchArguments(const QString &text, bool all);

// The output split into lines at "\n", one trailing "\r" taken off each, so
// CRLF and LF output give the same entries at the same positions. Only lines
// of exactly three fields and without a NUL are entries; every other line
// (empty, fewer or more fields, a NUL anywhere) still counts for the
// positions.
QVector<RepoListEntry> parse(const QString &output);

// Whether a project name occurs in the output of a names-only run. A plain
// substring test (exact case), as the tool's names-only format promises no
// more than that the names are in it.
bool namesContain(const QString &namesOutput, const QString &projectName);

} // namespace RepoListOutput
