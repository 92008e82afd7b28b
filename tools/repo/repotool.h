#pragma once

#include "workspacelayout.h"

#include "consolestream.h"
#include "gitrunner.h"

#include <QString>
#include <QStringList>

struct RepoArguments;
struct RepoProject;
class RepoManifest;
class RepoWorkspace;

// The repository tool's commands. Progress and git's own output go to
// standard output; the tool's error messages ("error: ...") to standard
// error. Every line ends in CR LF.
class RepoTool
{
public:
    // Exit codes.
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 1;
    static constexpr int kUsageError = 2;

    // The manifest repository's own name: `sync` with it brings the manifest
    // checkout up to date (which every sync does first) and succeeds even
    // when no project of that name is declared.
    static constexpr const char *kManifestProjectName = WorkspaceLayout::kManifestProjectName;

    // workingDir: the directory the tool was started in, the workspace root.
    // (No search upwards: the program always starts the tool in the root,
    // and a .repo further up belongs to some other workspace.)
    explicit RepoTool(const QString &workingDir);

    int exec(const QStringList &arguments);

private:
    int init(const RepoArguments &arguments);
    int sync(const RepoArguments &arguments);
    int list(const RepoArguments &arguments);

    int fail(const QString &message);
    bool checkInitialised(const RepoWorkspace &workspace);
    bool loadManifest(const RepoWorkspace &workspace, RepoManifest *manifest);
    bool manifestBranch(const RepoWorkspace &workspace, QString *branch);
    bool updateManifest(const RepoWorkspace &workspace, const QString &branch);
    bool syncProject(const RepoWorkspace &workspace, const RepoProject &project, bool force);
    bool prepareGitDir(const RepoWorkspace &workspace, const RepoProject &project, bool force);
    bool prepareCheckout(const RepoWorkspace &workspace, const RepoProject &project, bool force);
    QString resolveRevision(const QString &gitDir, const RepoProject &project);

    QString m_workingDir;
    ConsoleStream m_out;
    ConsoleStream m_err;
    GitRunner m_git;
    QString m_error; // set by the helpers that return false
};
