#include "repoworkspace.h"

#include "repoproject.h"
#include "workspacelayout.h"

#include <QFileInfo>

using namespace WorkspaceLayout;

RepoWorkspace::RepoWorkspace(const QString &root)
    : m_root(root)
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

bool RepoWorkspace::isInitialised() const
{
    return QFileInfo(manifestsDir()).isDir();
}

QString RepoWorkspace::objectStoreOf(const RepoProject &project) const
{
    return repoDir() + QLatin1Char('/') + QLatin1String(kObjectsDir) + QLatin1Char('/') + project.name
         + QLatin1String(kGitSuffix);
}

QString RepoWorkspace::gitDirOf(const RepoProject &project) const
{
    return repoDir() + QLatin1Char('/') + QLatin1String(kProjectsDir) + QLatin1Char('/') + project.path
         + QLatin1String(kGitSuffix);
}

QString RepoWorkspace::checkoutOf(const RepoProject &project) const
{
    return m_root + QLatin1Char('/') + project.path;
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
