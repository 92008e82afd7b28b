#include "projectnesting.h"

#include "repomanifest.h"
#include "repoproject.h"
#include "repoworkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// The block of info/exclude that the tool keeps: these two lines with one
// pattern line (excludePattern) per inner place between them. Every other
// line is the user's.
constexpr char kExcludeBegin[] = "# repo: the checkouts of the projects inside this one";
constexpr char kExcludeEnd[] = "# repo: end";
constexpr char kTreeType[] = "tree";

// path relative to the outer project's checkout.
QString innerPath(const RepoProject &outer, const RepoProject &inner)
{
    return inner.path.mid(outer.path.size() + 1);
}

// Where the folders on the way to relative end: "a/b/c" gives 1 and 3.
QVector<int> slashes(const QString &relative)
{
    QVector<int> at;
    for (int slash = relative.indexOf(QLatin1Char('/')); slash > 0;
         slash = relative.indexOf(QLatin1Char('/'), slash + 1))
        at << slash;
    return at;
}

// A path as an exclude pattern that matches it alone: git's wildcards and
// blanks (trailing ones are dropped otherwise) escaped; a leading "/" anchors
// it, so "#" and "!" at its start mean nothing.
QByteArray excludePattern(const QString &relative)
{
    QByteArray pattern("/");
    for (const char c : relative.toUtf8()) {
        if (c == '\\' || c == '*' || c == '?' || c == '[' || c == ' ')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "/\n";
}

enum class ExcludeLine { Begin, Pattern, End, Other };

// line without its line break.
ExcludeLine excludeLineKind(const char *line, int size)
{
    const auto is = [&](const char *text) { return size == int(qstrlen(text)) && qstrncmp(line, text, size) == 0; };
    if (is(kExcludeBegin))
        return ExcludeLine::Begin;
    if (is(kExcludeEnd))
        return ExcludeLine::End;
    if (size >= 3 && line[0] == '/' && line[size - 1] == '/')
        return ExcludeLine::Pattern;
    return ExcludeLine::Other;
}

// exclude without the tool's blocks. A block is the opening line, at least
// one pattern line and the closing line (the tool writes no block without
// an inner place), or the opening and pattern lines up to the end of the
// file, a block cut short. A line equal to the opening that no pattern
// follows is the user's, and so is everything that is not in that shape:
// the user's lines are never taken for the tool's however they look. What
// is left holds no block either, even where taking one out joins lines
// around it into that shape, so writing the block again changes nothing.
QByteArray withoutExcludeBlocks(const QByteArray &exclude)
{
    struct Line
    {
        int from;
        int to;        // past the line break, if any
        int blockFrom; // index in kept of the opening line of the block this line may belong to, else -1
        bool pattern;
    };
    QVector<Line> kept;
    const auto endsBlock = [&] { return !kept.isEmpty() && kept.last().pattern && kept.last().blockFrom >= 0; };
    for (int from = 0; from < exclude.size();) {
        const int lineBreak = exclude.indexOf('\n', from);
        const int size = (lineBreak < 0 ? exclude.size() : lineBreak) - from;
        const int to = lineBreak < 0 ? exclude.size() : lineBreak + 1;
        switch (excludeLineKind(exclude.constData() + from, size)) {
        case ExcludeLine::Begin:
            kept.append({from, to, int(kept.size()), false});
            break;
        case ExcludeLine::Pattern:
            kept.append({from, to, kept.isEmpty() ? -1 : kept.last().blockFrom, true});
            break;
        case ExcludeLine::End:
            if (endsBlock())
                kept.resize(kept.last().blockFrom);
            else
                kept.append({from, to, -1, false});
            break;
        case ExcludeLine::Other:
            kept.append({from, to, -1, false});
            break;
        }
        from = to;
    }
    while (endsBlock())
        kept.resize(kept.last().blockFrom);
    QByteArray result;
    result.reserve(exclude.size());
    for (const Line &line : qAsConst(kept))
        result.append(exclude.constData() + line.from, line.to - line.from);
    return result;
}

QString entryKind(const QByteArray &mode)
{
    if (mode == "040000")
        return QStringLiteral("a folder");
    if (mode == "120000")
        return QStringLiteral("a symbolic link");
    if (mode == "160000")
        return QStringLiteral("a submodule");
    return QStringLiteral("a file");
}

bool onlyInnerCheckoutsIn(const RepoWorkspace &workspace, const QString &folder,
                          const QHash<QString, const RepoProject *> &inner, const QSet<QString> &way)
{
    const QFileInfoList entries = QDir(workspace.root() + QLatin1Char('/') + folder)
                                      .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isDir())
            return false;
        const QString path = folder + QLatin1Char('/') + entry.fileName();
        const RepoProject *project = inner.value(path);
        if (project && workspace.holdsCheckoutOf(*project))
            continue;
        // A folder at an inner place that is not its checkout, or on the way
        // to one, may hold inner checkouts further down and nothing else.
        if ((project || way.contains(path)) && onlyInnerCheckoutsIn(workspace, path, inner, way))
            continue;
        return false;
    }
    return true;
}

} // namespace

ProjectNesting::ProjectNesting(const RepoManifest &manifest)
    : m_manifest(manifest)
{
}

QVector<const RepoProject *> ProjectNesting::innerOf(const RepoProject &outer) const
{
    // Every path with the prefix lies in one run of the path order.
    const QString prefix = outer.path + QLatin1Char('/');
    const QVector<RepoProject> &projects = m_manifest.projects();
    const QVector<int> &order = m_manifest.pathOrder();
    auto at = std::lower_bound(order.cbegin(), order.cend(), prefix,
                               [&](int index, const QString &value) { return projects.at(index).path < value; });
    QVector<const RepoProject *> inner;
    for (; at != order.cend() && projects.at(*at).path.startsWith(prefix); ++at)
        inner << &projects.at(*at);
    return inner;
}

QVector<RepoProject> ProjectNesting::outerFirst(const QVector<RepoProject> &targets)
{
    QHash<QString, int> byPath;
    for (int index = 0; index < targets.size(); ++index)
        byPath.insert(targets.at(index).path, index);
    QVector<bool> placed(targets.size(), false);
    QVector<RepoProject> ordered;
    ordered.reserve(targets.size());
    const auto place = [&](int index) {
        if (!placed.at(index)) {
            placed[index] = true;
            ordered << targets.at(index);
        }
    };
    for (int index = 0; index < targets.size(); ++index) {
        // The folders above the path, outermost first: a target there comes
        // first (and the targets above it, being above this one too, before it).
        const QString &path = targets.at(index).path;
        for (const int slash : slashes(path)) {
            const auto outer = byPath.constFind(path.left(slash));
            if (outer != byPath.cend())
                place(*outer);
        }
        place(index);
    }
    return ordered;
}

bool ProjectNesting::holdsOnlyInnerCheckouts(const RepoWorkspace &workspace, const RepoProject &outer,
                                             const QVector<const RepoProject *> &inner)
{
    if (inner.isEmpty())
        return false;
    QHash<QString, const RepoProject *> byPath;
    QSet<QString> way;
    for (const RepoProject *project : inner) {
        byPath.insert(project->path, project);
        for (const int slash : slashes(project->path)) {
            if (slash > outer.path.size())
                way.insert(project->path.left(slash));
        }
    }
    return onlyInnerCheckoutsIn(workspace, outer.path, byPath, way);
}

QStringList ProjectNesting::treePaths(const RepoProject &outer, const QVector<const RepoProject *> &inner)
{
    QStringList paths;
    QSet<QString> seen;
    for (const RepoProject *project : inner) {
        const QString relative = innerPath(outer, *project);
        QVector<int> ends = slashes(relative);
        ends << relative.size();
        for (const int end : qAsConst(ends)) {
            const QString path = relative.left(end);
            if (!seen.contains(path)) {
                seen.insert(path);
                paths << path;
            }
        }
    }
    return paths;
}

QVector<ProjectNesting::Covering> ProjectNesting::coverings(const QByteArray &lsTreeOutput, const RepoProject &outer,
                                                           const QVector<const RepoProject *> &inner)
{
    QVector<Covering> found;
    // Records "MODE TYPE OBJECT<TAB>PATH", each ended by a NUL.
    for (const QByteArray &record : lsTreeOutput.split('\0')) {
        const int tab = record.indexOf('\t');
        if (tab < 0)
            continue;
        const QList<QByteArray> fields = record.left(tab).split(' ');
        if (fields.size() != 3)
            continue;
        const QString path = QString::fromUtf8(record.mid(tab + 1));
        for (const RepoProject *project : inner) {
            const QString relative = innerPath(outer, *project);
            const bool atPlace = path == relative;
            if (atPlace || (fields.at(1) != kTreeType && relative.startsWith(path + QLatin1Char('/'))))
                found.append({project, outer.path + QLatin1Char('/') + path, entryKind(fields.at(0)), atPlace});
        }
    }
    return found;
}

QString ProjectNesting::treeConflict(const QByteArray &lsTreeOutput, const RepoProject &outer,
                                     const QVector<const RepoProject *> &inner)
{
    const QVector<Covering> found = coverings(lsTreeOutput, outer, inner);
    if (found.isEmpty())
        return QString();
    const Covering &first = found.first();
    const RepoProject &project = *first.inner;
    const QString place = first.atPlace ? QStringLiteral("the place of %1").arg(project.name)
                                        : QStringLiteral("on the way to %1 at %2").arg(project.name, project.path);
    return QStringLiteral("the revision of %1 to check out has %2 at %3, %4; %1 is not checked out, and %5 is left "
                          "as it is")
        .arg(outer.name, first.kind, first.path, place, project.name);
}

QByteArray ProjectNesting::excludeWithInner(const QByteArray &exclude, const RepoProject &outer,
                                            const QVector<const RepoProject *> &inner)
{
    QByteArray result = withoutExcludeBlocks(exclude);
    if (inner.isEmpty())
        return result;
    if (!result.isEmpty() && !result.endsWith('\n'))
        result += '\n';
    result += kExcludeBegin;
    result += '\n';
    for (const RepoProject *project : inner)
        result += excludePattern(innerPath(outer, *project));
    result += kExcludeEnd;
    return result + '\n';
}
