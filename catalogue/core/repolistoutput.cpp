/*
 * Builds the argument lists for the repository tool's list command and reads its output back into
 * entries. The order of the arguments and the three-field line format are fixed here, and none of
 * the functions keeps any state.
 */
#include "repolistoutput.h"

namespace RepoListOutput {

namespace {
const QString kList = QStringLiteral("list");
const QString kAll = QStringLiteral("-a");
const QString kNamesOnly = QStringLiteral("-n");
const QString kGroup = QStringLiteral("-g");
const QString kPattern = QStringLiteral("-r");
} // namespace

QStringList allOfGroupArguments(const QString &group)
{
    return {kList, kAll, kGroup, group};
}

QStringList namesOfGroupArguments(const QString &group)
{
    return {kList, kNamesOnly, kGroup, group};
}

QStringList checkedOutOfGroupArguments(const QString &group)
{
    return {kList, kGroup, group};
}

QStringList searchArguments(const QString &text, bool all)
{
    QStringList arguments{kList};
    if (all)
        arguments << kAll;
    arguments << kPattern << text;
    return arguments;
}

QVector<RepoListEntry> parse(const QString &output)
{
    QVector<RepoListEntry> entries;
    const QString separator = QLatin1String(kFieldSeparator);
    const QStringList lines = output.split(QLatin1Char('\n'));
    // For example, the output "\nx :,: y :,: z" gives one entry at position 1, because the empty
    // first line is skipped but still counted.
    for (int position = 0; position < lines.size(); ++position) {
        QString line = lines.at(position);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A line with a fourth separator splits into four fields and is skipped, so no field ever
        // contains a separator.
        const QStringList fields = line.split(separator);
        // A NUL would cut a path or name where it is handed to a program or
        // the file system, so that it names another project.
        if (fields.size() != 3 || line.contains(QChar(QChar::Null)))
            continue;
        entries.append({position, fields.at(0), fields.at(1), fields.at(2)});
    }
    return entries;
}

bool namesContain(const QString &namesOutput, const QString &projectName)
{
    return namesOutput.contains(projectName, Qt::CaseSensitive);
}

} // namespace RepoListOutput
