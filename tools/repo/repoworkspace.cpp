#include "repoworkspace.h"

#include "repoproject.h"
#include "workspacelayout.h"

#include <QFileInfo>

#include <algorithm>

using namespace WorkspaceLayout;

RepoWorkspace::RepoWorkspace(const QString &root)
    : m_root(root)
    , m_objectsPrefix(repoDir() + QLatin1Char('/') + QLatin1String(kObjectsDir) + QLatin1Char('/'))
    , m_projectsPrefix(repoDir() + QLatin1Char('/') + QLatin1String(kProjectsDir) + QLatin1Char('/'))
{
}

QString RepoWorkspace::repoDir() const
{
    return m_root + QLatin1Char('/') + QLatin1String(kRepoDir);
}

QString RepoWorkspace::manifestsDir() const
{
    return repoDir() + QLatin1Char('/') + QLatin1String(kManifestsDir);
}

QString RepoWorkspace::manifestFile() const
{
    return manifestsDir() + QLatin1Char('/') + QLatin1String(kManifestFile);
}

QString RepoWorkspace::manifestStampFile() const
{
    return repoDir() + QStringLiteral("/manifests.updated");
}

bool RepoWorkspace::isInitialised() const
{
    return QFileInfo(manifestsDir()).isDir();
}

QString RepoWorkspace::objectStoreOf(const RepoProject &project) const
{
    QString result;
    writePlace(Place::ObjectStore, project, &result);
    return result;
}

QString RepoWorkspace::gitDirOf(const RepoProject &project) const
{
    QString result;
    writePlace(Place::GitDir, project, &result);
    return result;
}

QString RepoWorkspace::checkoutOf(const RepoProject &project) const
{
    QString result;
    writePlace(Place::Checkout, project, &result);
    return result;
}

void RepoWorkspace::writePlace(Place place, const RepoProject &project, QString *into) const
{
    const bool checkout = place == Place::Checkout;
    const QString &prefix = checkout ? m_root : place == Place::GitDir ? m_projectsPrefix : m_objectsPrefix;
    const QString &middle = place == Place::ObjectStore ? project.name : project.path;
    const QLatin1String suffix = checkout ? QLatin1String("/") : QLatin1String(kGitSuffix);
    // Sized once and filled in place: appends cost more than the copying.
    into->resize(prefix.size() + suffix.size() + middle.size());
    QChar *out = std::copy(prefix.cbegin(), prefix.cend(), into->data());
    const auto appendSuffix = [&out, suffix] {
        for (const char c : suffix)
            *out++ = QLatin1Char(c);
    };
    if (checkout)
        appendSuffix();
    out = std::copy(middle.cbegin(), middle.cend(), out);
    if (!checkout)
        appendSuffix();
}

bool RepoWorkspace::isCheckedOut(const RepoProject &project) const
{
    return QFileInfo(checkoutOf(project)).isDir() && QFileInfo::exists(gitDirOf(project) + QStringLiteral("/index"));
}

QString RepoWorkspace::linkOnCheckoutPath(const RepoProject &project) const
{
    QString path = m_root;
    for (const QString &part : project.path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink())
            return path;
        if (!info.exists())
            break;
    }
    return QString();
}
