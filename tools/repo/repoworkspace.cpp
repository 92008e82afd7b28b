#include "repoworkspace.h"

#include "repoproject.h"
#include "workspacelayout.h"

#include <QFileInfo>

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

namespace {

QString joined(const QString &prefix, const QString &middle, QLatin1String suffix = QLatin1String())
{
    QString result;
    result.reserve(prefix.size() + middle.size() + suffix.size());
    return result.append(prefix).append(middle).append(suffix);
}

} // namespace

QString RepoWorkspace::objectStoreOf(const RepoProject &project) const
{
    return joined(m_objectsPrefix, project.name, QLatin1String(kGitSuffix));
}

QString RepoWorkspace::gitDirOf(const RepoProject &project) const
{
    return joined(m_projectsPrefix, project.path, QLatin1String(kGitSuffix));
}

QString RepoWorkspace::checkoutOf(const RepoProject &project) const
{
    QString result;
    result.reserve(m_root.size() + 1 + project.path.size());
    return result.append(m_root).append(QLatin1Char('/')).append(project.path);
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
