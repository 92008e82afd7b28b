#include "repomanifest.h"

#include "repolistfilter.h"
#include "repopathcheck.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

struct Remote
{
    QString fetch;
    QString revision;
};

QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString().trimmed();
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

QString joinUrl(const QString &base, const QString &name)
{
    if (base.endsWith(QLatin1Char(':')) || base.endsWith(QLatin1Char('/')))
        return base + name;
    return base + QLatin1Char('/') + name;
}

bool RepoManifest::fail(const QString &message)
{
    m_error = message;
    m_projects.clear();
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
    m_error.clear();

    struct PendingProject
    {
        RepoProject project;
        QString remote;
        QString revision;
    };
    QHash<QString, Remote> remotes;
    QString defaultRemote;
    QString defaultRevision;
    QVector<PendingProject> pending;
    bool sawManifest = false;

    QXmlStreamReader xml(data);
    while (xml.readNextStartElement()) {
        if (!sawManifest) {
            if (xml.name() != QLatin1String("manifest"))
                return fail(QStringLiteral("the manifest's root element is not <manifest>"));
            sawManifest = true;
            continue; // descend into <manifest>
        }
        const QStringRef element = xml.name();
        if (element == QLatin1String("remote")) {
            const QString name = attribute(xml, "name");
            if (const QString why = RepoPathCheck::remoteNameProblem(name); !why.isEmpty())
                return fail(QStringLiteral("remote name \"%1\" %2").arg(name, why));
            if (remotes.contains(name))
                return fail(QStringLiteral("remote \"%1\" is declared twice").arg(name));
            Remote remote{attribute(xml, "fetch"), attribute(xml, "revision")};
            if (const QString why = RepoPathCheck::urlProblem(remote.fetch); !why.isEmpty())
                return fail(QStringLiteral("fetch address of remote \"%1\" %2").arg(name, why));
            remotes.insert(name, remote);
        } else if (element == QLatin1String("default")) {
            defaultRemote = attribute(xml, "remote");
            defaultRevision = attribute(xml, "revision");
        } else if (element == QLatin1String("project")) {
            PendingProject p;
            p.project.name = attribute(xml, "name");
            p.project.path = attribute(xml, "path");
            if (p.project.path.isEmpty())
                p.project.path = p.project.name;
            p.project.groups = RepoProject::splitGroups(attribute(xml, "groups"));
            p.remote = attribute(xml, "remote");
            p.revision = attribute(xml, "revision");
            pending << p;
        } else if (element == QLatin1String("include")) {
            return fail(QStringLiteral("<include> is not supported in manifests"));
        }
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        return fail(QStringLiteral("the manifest is not well-formed XML (line %1: %2)")
                        .arg(xml.lineNumber())
                        .arg(xml.errorString()));
    if (!sawManifest)
        return fail(QStringLiteral("the manifest is empty"));

    QSet<QString> paths;
    for (PendingProject &p : pending) {
        RepoProject &project = p.project;
        if (const QString why = RepoPathCheck::projectPathProblem(project.name); !why.isEmpty())
            return fail(QStringLiteral("project name \"%1\" %2").arg(project.name, why));
        if (const QString why = RepoPathCheck::projectPathProblem(project.path); !why.isEmpty())
            return fail(QStringLiteral("path \"%1\" of project \"%2\" %3").arg(project.path, project.name, why));
        project.name = withoutTrailingSlashes(project.name);
        project.path = withoutTrailingSlashes(project.path);
        if (paths.contains(project.path))
            return fail(QStringLiteral("path \"%1\" is used by two projects").arg(project.path));
        paths.insert(project.path);

        project.remote = p.remote.isEmpty() ? defaultRemote : p.remote;
        const auto remote = remotes.constFind(project.remote);
        if (remote == remotes.constEnd())
            return fail(QStringLiteral("project \"%1\" names no declared remote").arg(project.name));
        project.url = joinUrl(resolveFetchUrl(manifestUrl, remote->fetch), project.name);
        for (const QString &field : {project.path, project.name, project.url}) {
            if (field.contains(QLatin1String(kListFieldSeparator)))
                return fail(QStringLiteral("\"%1\" of project \"%2\" holds the list separator \"%3\"")
                                .arg(field, project.name, QLatin1String(kListFieldSeparator)));
        }

        project.revision = !p.revision.isEmpty() ? p.revision
                         : !remote->revision.isEmpty() ? remote->revision
                                                       : defaultRevision;
        if (const QString why = RepoPathCheck::revisionProblem(project.revision); !why.isEmpty())
            return fail(QStringLiteral("revision \"%1\" of project \"%2\" %3")
                            .arg(project.revision, project.name, why));
        m_projects << project;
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
