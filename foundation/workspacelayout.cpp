/*
 * Builds a checkout's .git file; for example, path a/b gets "gitdir:
 * ../../.repo/projects/a/b.git".
 */
#include "workspacelayout.h"

namespace WorkspaceLayout {

QByteArray checkoutGitFile(const QString &path)
{
    QByteArray content("gitdir: ");
    for (int parts = path.count(QLatin1Char('/')) + 1; parts > 0; --parts)
        content += "../";
    return content + kRepoDir + '/' + kProjectsDir + '/' + path.toUtf8() + kGitSuffix + '\n';
}

} // namespace WorkspaceLayout
