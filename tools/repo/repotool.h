#pragma once

#include "workspacelayout.h"

#include "consolestream.h"
#include "gitrunner.h"
#include "workspacelock.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct RepoArguments;
struct RepoProject;
class RepoManifest;
class RepoWorkspace;

// The repository tool's commands. Progress and git's own output go to
// standard output; the tool's error messages ("error: ...") and warnings
// ("warning: ...") to standard error. Every line ends in CR LF.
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
    // A sync of named projects uses a manifest checkout brought up to date
    // less than this long ago as it stands: a queue of downloads syncs one
    // project after the other, and each would fetch the same manifest. A
    // sync of the manifest project itself (the catalogue's update) or of
    // every project always updates it.
    static constexpr qint64 kManifestFreshMs = 60 * 1000;

    // workingDir: the directory the tool was started in, the workspace root.
    // (No search upwards: the program always starts the tool in the root,
    // and a .repo further up belongs to some other workspace.)
    // installationDir: the installation the tool belongs to (installationOf);
    // no project is ever checked out over, into or around it. Empty for a
    // tool that belongs to none.
    explicit RepoTool(const QString &workingDir, const QString &installationDir = QString());

    int exec(const QStringList &arguments);

    // The installation of a tool at executablePath: the folder above its
    // repo_bin/, canonical; empty when the tool is not installed that way
    // (a build tree).
    static QString installationOf(const QString &executablePath);

private:
    int init(const RepoArguments &arguments);
    int sync(const RepoArguments &arguments);
    int list(const RepoArguments &arguments);

    int fail(const QString &message);
    // message with the reason git gave for its last failure, if it gave one.
    QString withGitReason(const QString &message) const;
    // message with reason in brackets, if there is one.
    static QString withReason(const QString &message, const QString &reason);
    // Takes the workspace lock for the rest of the run (making .repo when
    // missing), after checking that .repo is no link.
    bool lockWorkspace(const RepoWorkspace &workspace);
    // The workspace root may be written at all (RepoPathCheck::workspaceProblem).
    bool checkWorkspaceRoot(const RepoWorkspace &workspace);
    bool checkInitialised(const RepoWorkspace &workspace);
    bool loadManifest(const RepoWorkspace &workspace, RepoManifest *manifest);
    bool acceptManifest(const RepoWorkspace &workspace, const QString &filePath, const QString &manifestUrl,
                        RepoManifest *manifest);
    // The local manifests to read after the main one, in order.
    bool localManifests(const RepoWorkspace &workspace, QStringList *files);
    // One warning line for each of the project's elements the tool does
    // not carry out (standard error: `list` output stays as it is).
    void warnOfSkippedElements(const RepoProject &project);
    // inner: the projects inside this one (ProjectNesting::innerOf).
    bool checkCheckoutPlace(const RepoWorkspace &workspace, const RepoProject &project,
                            const QVector<const RepoProject *> &inner);
    bool manifestBranch(const RepoWorkspace &workspace, QString *branch);
    // Always: fetch and check out the branch (init, the catalogue's update);
    // a locally changed checkout is put back. WhenChanged: only when the
    // server's branch is not where the checkout stands (a project sync).
    enum class ManifestUpdate { Always, WhenChanged };
    bool updateManifest(const RepoWorkspace &workspace, const QString &branch, ManifestUpdate how);
    // The server's branch is the commit the checkout stands on; *current
    // false when it is not or that is not known. False (m_error) when the
    // server cannot be asked because it stopped answering.
    bool manifestIsCurrent(const RepoWorkspace &workspace, const QString &branch, bool *current);
    // Records that the manifest checkout is up to date now.
    void stampManifest(const RepoWorkspace &workspace);
    // It was brought up to date less than kManifestFreshMs ago.
    bool manifestIsFresh(const RepoWorkspace &workspace) const;
    // Fetches into gitDir; on failure m_error is failure with the reason.
    // What an earlier fetch left when it was ended is removed first, and
    // what this one leaves when it fails afterwards.
    bool fetch(const QString &gitDir, const QStringList &options, const QStringList &sources,
               const QString &failure);
    // False with m_error; m_projectRefused tells a refusal of this project
    // alone (the sync goes on with the others) from a failure.
    bool syncProject(const RepoWorkspace &workspace, const RepoProject &project, bool force,
                     const QVector<const RepoProject *> &inner);
    // The revision commit of project puts nothing at or on the way to an
    // inner project's place that holds something (refused otherwise).
    bool leavesRoomForInner(const RepoWorkspace &workspace, const RepoProject &project,
                            const QVector<const RepoProject *> &inner, const QString &commit);
    // The project's git leaves the inner projects' places alone: excluded in
    // its info/exclude.
    bool excludeInner(const RepoWorkspace &workspace, const RepoProject &project,
                      const QVector<const RepoProject *> &inner);
    bool prepareGitDir(const RepoWorkspace &workspace, const RepoProject &project, bool force);
    // Makes a repository (what: its kind, for errors) with make() under a
    // temporary name and renames it to place only when it is complete,
    // replacing what is at place (keeping its objects folder).
    bool makeRepository(const RepoWorkspace &workspace, const QString &place, const QString &what,
                        const std::function<bool(const QString &, QString *)> &make);
    bool prepareCheckout(const RepoWorkspace &workspace, const RepoProject &project);
    // After a checkout in gitDir failed: a git that a signal ended (the file
    // size limit's) could not remove its lock on the index, and every later
    // checkout would fail on it. It is the ended git's: no other git can
    // have held it while that one checked out.
    void removeIndexLockOfEndedGit(const QString &gitDir);
    QString resolveRevision(const QString &gitDir, const RepoProject &project);

    QString m_workingDir;
    QString m_installationDir;
    ConsoleStream m_out;
    ConsoleStream m_err;
    GitRunner m_git;
    WorkspaceLock m_lock; // held from the first write to the end of the run
    QString m_error; // set by the helpers that return false
    bool m_projectRefused = false; // see syncProject
};
