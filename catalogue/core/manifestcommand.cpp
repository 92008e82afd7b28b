/*
 * Builds the repository tool's argument lists for the manifest checkout; sync reuses the project
 * download arguments under the manifest's project name.
 */
#include "manifestcommand.h"

#include "qtrepocmd.h"
#include "workspacelayout.h"

namespace {

bool readsAsOption(const QString &value)
{
    return value.startsWith(QLatin1Char('-'));
}

} // namespace

QStringList ManifestCommand::syncArguments()
{
    // The manifest is synced like any project, by its name.
    return QtRepoCmd::downloadArguments(QLatin1String(WorkspaceLayout::kManifestProjectName));
}

QStringList ManifestCommand::initArguments(const QString &url, const QString &branch)
{
    // Either value alone is enough: url "-x" with branch "main" still gives {}.
    if (readsAsOption(url) || readsAsOption(branch))
        return {};
    return {QStringLiteral("init"), QStringLiteral("-u"), url, QStringLiteral("-b"), branch,
            QStringLiteral("--no-clone-bundle")};
}
