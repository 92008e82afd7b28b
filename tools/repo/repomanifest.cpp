#include "repomanifest.h"

#include "manifestxmlreader.h"
#include "repolistfilter.h"
#include "repopathcheck.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>
#include <cstring>
#include <utility>
#include <numeric>

namespace {

struct Remote
{
    QString fetch;
    QString revision;
    QString resolvedFetch; // filled on first use: every project of the remote shares it
};

// Whether text holds the separator of `list` lines; most texts lack its comma.
bool holdsListSeparator(const QString &text)
{
    static const QStringMatcher separator{QLatin1String(kListFieldSeparator)};
    return text.contains(QLatin1Char(',')) && separator.indexIn(text) >= 0;
}

// What of a project's address the separator test needs beyond its name: the
// whole address when the fetch address holds a comma (rare) or joins the name
// directly after a ":", else nothing (the "/" between them cannot be part of
// the separator).
QString addressAroundName(const RepoProject &project)
{
    if (project.fetch.contains(QLatin1Char(',')) || project.fetch.endsWith(QLatin1Char(':')))
        return project.url();
    return QString();
}

bool isScpLike(const QString &url)
{
    if (url.contains(QLatin1String("://")))
        return false;
    const int colon = url.indexOf(QLatin1Char(':'));
    const int slash = url.indexOf(QLatin1Char('/'));
    // "C:/..." is a drive letter, not a host.
    return colon > 1 && (slash < 0 || colon < slash);
}

// How many times data holds "<" + name: room for the projects, found by
// memchr rather than a search for the whole text.
int countTags(const char *name, const QByteArray &data)
{
    const size_t length = std::strlen(name);
    int count = 0;
    const char *end = data.constData() + data.size();
    for (const char *at = data.constData(); at != end; ++at) {
        at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        count += size_t(end - at - 1) >= length && std::memcmp(at + 1, name, length) == 0;
    }
    return count;
}

QString withoutTrailingSlashes(QString value)
{
    while (value.size() > 1 && value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

// Removes "." and ".." segments; ".." never climbs above the start.
QString normalisedPath(const QString &path)
{
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList kept;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept << segment;
    }
    return (absolute ? QStringLiteral("/") : QString()) + kept.join(QLatin1Char('/'));
}

} // namespace

QString resolveFetchUrl(const QString &manifestUrl, const QString &fetch)
{
    if (fetch.contains(QLatin1String("://")) || isScpLike(fetch) || fetch.startsWith(QLatin1Char('/')))
        return withoutTrailingSlashes(fetch);

    QString prefix;
    QString path;
    const int scheme = manifestUrl.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const int slash = manifestUrl.indexOf(QLatin1Char('/'), scheme + 3);
        prefix = slash < 0 ? manifestUrl : manifestUrl.left(slash);
        path = slash < 0 ? QString() : manifestUrl.mid(slash);
    } else if (isScpLike(manifestUrl)) {
        const int colon = manifestUrl.indexOf(QLatin1Char(':'));
        prefix = manifestUrl.left(colon + 1);
        path = manifestUrl.mid(colon + 1);
    } else {
        path = manifestUrl;
    }
    // The last segment of the manifest address names the manifest
    // repository itself; relative values start from its folder.
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString resolved = normalisedPath(folder + fetch);
    if (resolved == QLatin1String("/") && scheme >= 0)
        resolved.clear();
    return withoutTrailingSlashes(prefix + resolved);
}

bool RepoManifest::fail(const QString &message)
{
    m_error = message;
    m_projects.clear();
    m_pathOrder.clear();
    return false;
}

bool RepoManifest::load(const QString &filePath, const QString &manifestUrl)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the manifest %1: %2").arg(filePath, file.errorString()));
    // Read at most one byte past the limit, whatever size the file claims.
    const QByteArray data = file.size() > kMaxFileSize ? QByteArray() : file.read(kMaxFileSize + 1);
    if (file.size() > kMaxFileSize || data.size() > kMaxFileSize)
        return fail(QStringLiteral("the manifest %1 is larger than %2 MiB")
                        .arg(filePath)
                        .arg(kMaxFileSize / (1024 * 1024)));
    return parse(data, manifestUrl);
}

bool RepoManifest::parse(const QByteArray &data, const QString &manifestUrl)
{
    m_projects.clear();
    m_pathOrder.clear();
    m_error.clear();

    QHash<QString, Remote> remotes;
    QString defaultRemote;
    QString defaultRevision;
    QHash<QString, QStringList> groupLists;
    // Projects as declared: remote and revision as the element gives them,
    // resolved once every remote and the default are known.
    m_projects.reserve(countTags("project", data));
    bool sawManifest = false;

    const auto restart = [&] {
        remotes.clear();
        defaultRemote.clear();
        defaultRevision.clear();
        m_projects.clear();
        sawManifest = false;
    };
    // For the scanner's elements and the full reader's alike.
    const auto visit = [&](const auto &element, bool isRoot) {
        if (isRoot) {
            if (element.name != QLatin1String("manifest"))
                return fail(QStringLiteral("the manifest's root element is not <manifest>"));
            sawManifest = true;
            return true;
        }
        if (element.name == QLatin1String("remote")) {
            const QString name = element.attribute("name");
            if (const QString why = RepoPathCheck::remoteNameProblem(name); !why.isEmpty())
                return fail(QStringLiteral("remote name \"%1\" %2").arg(name, why));
            if (remotes.contains(name))
                return fail(QStringLiteral("remote \"%1\" is declared twice").arg(name));
            Remote remote{element.attribute("fetch"), element.attribute("revision"), QString()};
            if (const QString why = RepoPathCheck::urlProblem(remote.fetch); !why.isEmpty())
                return fail(QStringLiteral("fetch address of remote \"%1\" %2").arg(name, why));
            remotes.insert(name, remote);
        } else if (element.name == QLatin1String("default")) {
            defaultRemote = element.attribute("remote");
            defaultRevision = element.attribute("revision");
        } else if (element.name == QLatin1String("project")) {
            RepoProject project;
            project.name = element.attribute("name");
            project.path = element.attribute("path");
            if (project.path.isEmpty())
                project.path = project.name;
            // Projects share a few groups values: each is split and kept once
            // (thousands of copies of the same list cost fresh memory).
            const QString groups = element.attribute("groups");
            auto split = groupLists.constFind(groups);
            if (split == groupLists.cend())
                split = groupLists.insert(groups, RepoProject::splitGroups(groups));
            project.groups = *split;
            project.remote = element.attribute("remote");
            project.revision = element.attribute("revision");
            m_projects << std::move(project);
        } else if (element.name == QLatin1String("include")) {
            return fail(QStringLiteral("<include> is not supported in manifests"));
        }
        return true;
    };
    ManifestXmlReader reader;
    if (!reader.read(data, ManifestXmlReader::ViewVisitor(visit), ManifestXmlReader::Visitor(visit), restart)) {
        if (reader.errorString().isEmpty())
            return false; // refused by the visitor, which said why
        return fail(QStringLiteral("the manifest is not well-formed XML (%1)").arg(reader.errorString()));
    }
    if (!sawManifest)
        return fail(QStringLiteral("the manifest is empty"));

    // Every project in path order, found before the checks: a project whose
    // path an earlier one has follows that one directly (the sort is stable),
    // and the first such project is where the checks in document order stop.
    const auto checkedPath = [this](int index) {
        QStringView path(m_projects.at(index).path);
        while (path.size() > 1 && path.back() == QLatin1Char('/'))
            path.chop(1); // as the checks leave it
        return path;
    };
    m_pathOrder.resize(m_projects.size());
    std::iota(m_pathOrder.begin(), m_pathOrder.end(), 0);
    std::stable_sort(m_pathOrder.begin(), m_pathOrder.end(),
                     [&checkedPath](int a, int b) { return checkedPath(a).compare(checkedPath(b)) < 0; });
    int firstRepeatedPath = -1;
    for (int at = 1; at < m_pathOrder.size(); ++at) {
        const int index = m_pathOrder.at(at);
        if ((firstRepeatedPath < 0 || index < firstRepeatedPath)
            && checkedPath(index) == checkedPath(m_pathOrder.at(at - 1)))
            firstRepeatedPath = index;
    }
    QString acceptedRevision; // most projects share one: checked once
    // Most projects share a remote too: looked up when it changes.
    auto remote = remotes.end();
    QString remoteName;
    for (int index = 0; index < m_projects.size(); ++index) {
        RepoProject &project = m_projects[index];
        if (const QString why = RepoPathCheck::projectPathProblem(project.name); !why.isEmpty())
            return fail(QStringLiteral("project name \"%1\" %2").arg(project.name, why));
        if (const QString why = project.path == project.name ? QString() : RepoPathCheck::projectPathProblem(project.path);
            !why.isEmpty())
            return fail(QStringLiteral("path \"%1\" of project \"%2\" %3").arg(project.path, project.name, why));
        project.name = withoutTrailingSlashes(project.name);
        project.path = withoutTrailingSlashes(project.path);
        if (index == firstRepeatedPath)
            return fail(QStringLiteral("path \"%1\" is used by two projects").arg(project.path));

        if (project.remote.isEmpty())
            project.remote = defaultRemote;
        if (remote == remotes.end() || project.remote != remoteName) {
            remote = remotes.find(project.remote);
            if (remote == remotes.end())
                return fail(QStringLiteral("project \"%1\" names no declared remote").arg(project.name));
            remoteName = project.remote;
        }
        if (remote->resolvedFetch.isNull())
            remote->resolvedFetch = resolveFetchUrl(manifestUrl, remote->fetch);
        project.fetch = remote->resolvedFetch;
        // The address is the fetch address, maybe a "/" (which the separator
        // lacks), and the name: the separator can only lie in one of them or
        // across a junction without the "/".
        const QString url = addressAroundName(project);
        for (const QString *field : {&std::as_const(project.path), &std::as_const(project.name), &url}) {
            if (holdsListSeparator(*field))
                return fail(QStringLiteral("\"%1\" of project \"%2\" holds the list separator \"%3\"")
                                .arg(field == &url ? project.url() : *field, project.name,
                                     QLatin1String(kListFieldSeparator)));
        }

        if (project.revision.isEmpty())
            project.revision = !remote->revision.isEmpty() ? remote->revision : defaultRevision;
        if (acceptedRevision.isEmpty() || project.revision != acceptedRevision) {
            if (const QString why = RepoPathCheck::revisionProblem(project.revision); !why.isEmpty())
                return fail(QStringLiteral("revision \"%1\" of project \"%2\" %3")
                                .arg(project.revision, project.name, why));
            acceptedRevision = project.revision;
        }
    }
    return true;
}

QVector<RepoProject> RepoManifest::find(const QString &key) const
{
    const QString wanted = withoutTrailingSlashes(key);
    QVector<RepoProject> result;
    for (const RepoProject &project : m_projects) {
        if (project.name == wanted || project.path == wanted)
            result << project;
    }
    return result;
}
