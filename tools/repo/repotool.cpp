#include "repotool.h"

#include "fetchleftovers.h"
#include "fileops.h"
#include "gitconfigfile.h"
#include "gitdirfiles.h"
#include "placewalk.h"
#include "projectnesting.h"
#include "repoarguments.h"
#include "repolistfilter.h"
#include "repomanifest.h"
#include "repopathcheck.h"
#include "repoworkspace.h"

#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

constexpr char kOrigin[] = "origin";
constexpr char kTemporarySuffix[] = ".tmp";
// Where an object store or git directory is made before it is renamed into
// its place, whole: .repo/tmp/new. Under the workspace lock no other run uses
// it, so one found there was left by a run that was killed.
constexpr char kTemporaryDir[] = "tmp";
constexpr char kNewRepository[] = "new";
constexpr char kFileScheme[] = "file://";
constexpr char kTagsRefspec[] = "+refs/tags/*:refs/tags/*";
// Characters of `list` output written at a time.
constexpr int kListChunk = 16 * 1024;

QString gitDirArgument(const QString &dir)
{
    return QStringLiteral("--git-dir=") + dir;
}

QString workTreeArgument(const QString &dir)
{
    return QStringLiteral("--work-tree=") + dir;
}

QString manifestGitDir(const RepoWorkspace &workspace)
{
    return workspace.manifestsDir() + QStringLiteral("/.git");
}

QString trackingRefspec(const QString &remote)
{
    return QStringLiteral("+refs/heads/*:refs/remotes/%1/*").arg(remote);
}

// The folder of a repository git reaches on this machine's disk (a file://
// address or an absolute path); empty for any other address.
QString localRepositoryPath(const QString &url)
{
    // git takes the rest of a file:// address as the path, as it stands.
    const QString path = url.startsWith(QLatin1String(kFileScheme)) ? url.mid(int(sizeof kFileScheme) - 1) : url;
    return path.startsWith(QLatin1Char('/')) ? path : QString();
}

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink(); // a dangling link exists too
}

// place relative to the workspace root.
QString relativePlace(const RepoWorkspace &workspace, const QString &place)
{
    return place.mid(workspace.root().size() + 1);
}

} // namespace

QString RepoTool::installationOf(const QString &executablePath)
{
    const QString tool = QDir::cleanPath(QFileInfo(executablePath).absoluteFilePath());
    const QString place = QLatin1Char('/') + Platform::executableName(QLatin1String(Platform::kRepoTool));
    if (!tool.endsWith(place))
        return QString();
    return QFileInfo(tool.left(tool.size() - place.size())).canonicalFilePath();
}

RepoTool::RepoTool(const QString &workingDir, const QString &installationDir)
    : m_workingDir(QDir(workingDir).absolutePath())
    , m_installationDir(installationDir)
    , m_out(ConsoleStream::StandardOutput)
    , m_err(ConsoleStream::StandardError)
    , m_git(&m_out)
{
}

int RepoTool::exec(const QStringList &arguments)
{
    const RepoArguments parsed = RepoArguments::parse(arguments);
    switch (parsed.command) {
    case RepoArguments::Command::Help:
        m_out.write(RepoArguments::usage().toUtf8());
        return kSuccess;
    case RepoArguments::Command::Init:
        return init(parsed);
    case RepoArguments::Command::Sync:
        return sync(parsed);
    case RepoArguments::Command::List:
        return list(parsed);
    case RepoArguments::Command::Invalid:
        break;
    }
    m_err.writeLine(QStringLiteral("error: ") + parsed.error);
    m_err.write(RepoArguments::usage().toUtf8());
    return kUsageError;
}

int RepoTool::fail(const QString &message)
{
    m_err.writeLine(QStringLiteral("error: ") + message);
    return kFailure;
}

QString RepoTool::withGitReason(const QString &message) const
{
    return withReason(message, m_git.errorText());
}

QString RepoTool::withReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + QStringLiteral(" (") + reason + QLatin1Char(')');
}

bool RepoTool::lockWorkspace(const RepoWorkspace &workspace)
{
    // .repo itself is written from here on: not through a link either.
    const QString manifests = relativePlace(workspace, workspace.manifestsDir());
    if (const QString why = PlaceWalk::problem(workspace.root(), manifests, m_installationDir); !why.isEmpty()) {
        m_error = QStringLiteral("%1 %2; nothing written").arg(manifests, why);
        return false;
    }
    QString why;
    if (!FileOps::makePath(workspace.repoDir(), &why) || !m_lock.acquire(workspace.repoDir(), [&]() {
            m_out.writeLine(QStringLiteral("repo: another repo command is writing %1; waiting for it to finish")
                                .arg(workspace.root()));
        }, &why)) {
        m_error = QStringLiteral("cannot lock the workspace: ") + why;
        return false;
    }
    return true;
}

bool RepoTool::checkWorkspaceRoot(const RepoWorkspace &workspace)
{
    m_error = RepoPathCheck::workspaceProblem(workspace.root());
    return m_error.isEmpty();
}

bool RepoTool::checkInitialised(const RepoWorkspace &workspace)
{
    if (workspace.isInitialised())
        return true;
    m_error = QStringLiteral("%1 is not a repo workspace (no .repo/manifests); run \"repo init -u URL\" first")
                  .arg(workspace.root());
    return false;
}

bool RepoTool::loadManifest(const RepoWorkspace &workspace, RepoManifest *manifest)
{
    // Read from the checkout's own config where it is there (every call of
    // `list` needs it); git answers for anything the file leaves open.
    const QString gitDir = manifestGitDir(workspace);
    const QString key = QStringLiteral("remote.%1.url").arg(QLatin1String(kOrigin));
    GitConfigFile config;
    QString url = config.load(gitDir + QStringLiteral("/config")) ? config.value(key).trimmed() : QString();
    QByteArray output;
    if (url.isEmpty()) {
        if (!m_git.capture({gitDirArgument(gitDir), QStringLiteral("config"), QStringLiteral("--get"), key}, &output)) {
            m_error = QStringLiteral("the manifest checkout has no remote address; run \"repo init -u URL\" again");
            return false;
        }
        url = QString::fromUtf8(output).trimmed();
    }
    return acceptManifest(workspace, workspace.manifestFile(), url, manifest);
}

bool RepoTool::acceptManifest(const RepoWorkspace &workspace, const QString &filePath, const QString &manifestUrl,
                              RepoManifest *manifest)
{
    QStringList locals;
    if (!localManifests(workspace, &locals))
        return false;
    if (!manifest->load(filePath, manifestUrl, locals)) {
        m_error = QStringLiteral("manifest refused: ") + manifest->errorString();
        return false;
    }
    if (m_installationDir.isEmpty())
        return true; // a tool that belongs to no installation
    // Compared with links resolved, however the workspace was reached.
    const RepoWorkspace resolved(QFileInfo(workspace.root()).canonicalFilePath());
    QStringView installation(m_installationDir);
    while (installation.endsWith(QLatin1Char('/')))
        installation.chop(1);
    // Git directories and object stores lie in .repo: with the installation
    // neither there nor around it (as always but in a made-up layout), only
    // checkouts can meet it.
    const bool repoDirApart = !Platform::isAtOrInside(m_installationDir, resolved.repoDir())
                              && !Platform::isAtOrInside(resolved.repoDir(), m_installationDir);
    QString place; // one buffer for the places of every project
    for (const RepoProject &project : manifest->projects()) {
        for (const auto kind : {RepoWorkspace::Place::Checkout, RepoWorkspace::Place::GitDir,
                                RepoWorkspace::Place::ObjectStore}) {
            // Most places part from the installation early: nothing to build.
            if ((repoDirApart && kind != RepoWorkspace::Place::Checkout)
                || resolved.placeDiffers(kind, project, installation))
                continue;
            resolved.writePlace(kind, project, &place);
            if (const QString why = RepoPathCheck::installationProblem(place, m_installationDir); !why.isEmpty()) {
                m_error = QStringLiteral("manifest refused: %1 of project \"%2\" %3").arg(place, project.name, why);
                return false;
            }
        }
    }
    return true;
}

bool RepoTool::localManifests(const RepoWorkspace &workspace, QStringList *files)
{
    // Never ignored silently: what it removes or adds would be missed.
    if (entryExists(workspace.oldLocalManifestFile())) {
        m_error = QStringLiteral("manifest refused: %1 is not read; move it into %2/")
                      .arg(workspace.oldLocalManifestFile(), workspace.localManifestsDir());
        return false;
    }
    if (!RepoManifest::localManifestFiles(workspace.localManifestsDir(), files)) {
        m_error = QStringLiteral("manifest refused: the local manifests in %1 cannot be listed")
                      .arg(workspace.localManifestsDir());
        return false;
    }
    return true;
}

void RepoTool::warnOfSkippedElements(const RepoProject &project)
{
    for (const QString &element : project.skippedElements)
        m_err.writeLine(QStringLiteral("warning: project %1: %2 is not carried out").arg(project.name, element));
}

bool RepoTool::manifestBranch(const RepoWorkspace &workspace, QString *branch)
{
    *branch = GitDirFiles::headBranch(manifestGitDir(workspace));
    if (!branch->isEmpty())
        return true;
    QByteArray output;
    if (!m_git.capture({gitDirArgument(manifestGitDir(workspace)), QStringLiteral("symbolic-ref"),
                        QStringLiteral("--short"), QStringLiteral("-q"), QStringLiteral("HEAD")},
                       &output)) {
        m_error = QStringLiteral("the manifest checkout is on no branch; run \"repo init -b BRANCH\"");
        return false;
    }
    *branch = QString::fromUtf8(output).trimmed();
    return true;
}

bool RepoTool::updateManifest(const RepoWorkspace &workspace, const QString &branch, ManifestUpdate how)
{
    bool current = false;
    if (how == ManifestUpdate::WhenChanged) {
        if (!manifestIsCurrent(workspace, branch, &current))
            return false;
        if (current) {
            stampManifest(workspace);
            return true;
        }
    }
    const QString gitDir = gitDirArgument(manifestGitDir(workspace));
    const QString workTree = workTreeArgument(workspace.manifestsDir());
    if (!fetch(manifestGitDir(workspace), {workTree}, {QLatin1String(kOrigin)},
               QStringLiteral("cannot fetch the manifest repository")))
        return false;
    // The manifest checkout is the tool's own: it always follows its branch,
    // whatever was changed in it.
    if (!m_git.run({gitDir, workTree, QStringLiteral("checkout"), QStringLiteral("-q"),
                    QStringLiteral("--force"), QStringLiteral("-B"), branch,
                    QStringLiteral("refs/remotes/origin/") + branch, QStringLiteral("--")})) {
        removeIndexLockOfEndedGit(manifestGitDir(workspace));
        m_error = withGitReason(QStringLiteral("cannot check out branch \"%1\" of the manifest repository").arg(branch));
        return false;
    }
    stampManifest(workspace);
    return true;
}

// Asking costs one round trip to the server, as a fetch that finds nothing
// new does; it spares that fetch git's check of the objects it already has
// and the checkout, each a process of its own. A repository on this
// machine's disk (a mirror, the local demo) is asked by reading its ref.
bool RepoTool::manifestIsCurrent(const RepoWorkspace &workspace, const QString &branch, bool *current)
{
    *current = false;
    const QString gitDir = manifestGitDir(workspace);
    const QString branchRef = QStringLiteral("refs/heads/") + branch;
    const QString fetched =
        GitDirFiles::refValue(gitDir, QStringLiteral("refs/remotes/%1/").arg(QLatin1String(kOrigin)) + branch);
    // A fetch whose checkout was broken off has moved only the remote branch.
    if (fetched.isEmpty() || GitDirFiles::headBranch(gitDir) != branch
        || GitDirFiles::refValue(gitDir, branchRef) != fetched)
        return true;

    GitConfigFile config;
    const QString urlKey = QStringLiteral("remote.%1.url").arg(QLatin1String(kOrigin));
    const QString local = config.load(gitDir + QStringLiteral("/config")) ? localRepositoryPath(config.value(urlKey))
                                                                          : QString();
    QString serverTip = local.isEmpty() ? QString() : GitDirFiles::refValue(local, branchRef);
    if (serverTip.isEmpty()) {
        QByteArray output;
        if (!m_git.capture({gitDirArgument(gitDir), QStringLiteral("ls-remote"), QStringLiteral("--heads"),
                            QLatin1String(kOrigin), branchRef},
                           &output, GitRunner::Talk::Server)) {
            if (!m_git.stalled())
                return true; // the fetch that follows says what is wrong
            m_error = withGitReason(QStringLiteral("cannot fetch the manifest repository"));
            return false;
        }
        // "<object id>\t<ref>" for every ref ending in branchRef.
        for (const QByteArray &line : output.split('\n')) {
            const int tab = line.indexOf('\t');
            if (tab > 0 && QString::fromUtf8(line.mid(tab + 1)) == branchRef)
                serverTip = QString::fromUtf8(line.left(tab));
        }
    }
    *current = serverTip == fetched;
    return true;
}

void RepoTool::stampManifest(const RepoWorkspace &workspace)
{
    // Only an optimisation: a stamp that cannot be written makes the next
    // sync update the manifest again.
    QFile stamp(workspace.manifestStampFile());
    if (stamp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stamp.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
}

bool RepoTool::manifestIsFresh(const RepoWorkspace &workspace) const
{
    QFile stamp(workspace.manifestStampFile());
    if (!stamp.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 updated = stamp.read(32).trimmed().toLongLong(&ok);
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - updated;
    // A stamp from the future (the clock was set back) counts as old.
    return ok && age >= 0 && age < kManifestFreshMs;
}

// git's own maintenance after a fetch is a process of its own at every
// fetch; the tool starts the same maintenance only when git's thresholds may
// be reached, and its outcome, as with fetch, does not decide the fetch's.
//
// --keep stores what arrives as a pack, as clone does. Without it git waits
// for the pack's header (for the remote side to have counted and compressed
// everything) before it starts the process that stores the objects, loose
// under fetch.unpackLimit objects, and only then stores them; with it that
// process starts at once and stores the pack while it arrives. Packs of small
// fetches add up only to git's own pack limit, which the maintenance below
// watches.
bool RepoTool::fetch(const QString &gitDir, const QStringList &options, const QStringList &sources,
                     const QString &failure)
{
    // Under the workspace lock no fetch of the tool's runs here: whatever a
    // killed one left is removed before it would lie there for good.
    FetchLeftovers::remove(gitDir);
    const QString gitDirArg = gitDirArgument(gitDir);
    if (!m_git.run(QStringList{gitDirArg} + options
                       + QStringList{QStringLiteral("fetch"), QStringLiteral("--no-auto-maintenance"),
                                     QStringLiteral("--keep"), QStringLiteral("--progress"), QStringLiteral("--force"),
                                     QStringLiteral("--")}
                       + sources,
                   GitRunner::Talk::Server)) {
        // index-pack, which writes the pack, is git's child: when the file
        // size limit ends it, git only says its output was invalid. The pack
        // it was writing then stopped at exactly the limit.
        QString reason = m_git.errorText();
        const qint64 limit = GitRunner::fileSizeLimit();
        if (limit >= 0 && FetchLeftovers::largest(gitDir) >= limit)
            reason = GitRunner::fileSizeLimitReason(limit);
        FetchLeftovers::remove(gitDir);
        m_error = withReason(failure, reason);
        return false;
    }
    if (GitDirFiles::maintenanceMayBeDue(gitDir))
        m_git.run({gitDirArg, QStringLiteral("maintenance"), QStringLiteral("run"), QStringLiteral("--auto"),
                   QStringLiteral("--no-quiet")});
    return true;
}

int RepoTool::init(const RepoArguments &arguments)
{
    if (!arguments.manifestUrl.isEmpty()) {
        if (const QString why = RepoPathCheck::urlProblem(arguments.manifestUrl); !why.isEmpty())
            return fail(QStringLiteral("manifest address \"%1\" %2").arg(arguments.manifestUrl, why));
    }
    if (!arguments.manifestBranch.isEmpty()) {
        if (const QString why = RepoPathCheck::revisionProblem(arguments.manifestBranch); !why.isEmpty())
            return fail(QStringLiteral("manifest branch \"%1\" %2").arg(arguments.manifestBranch, why));
    }

    const RepoWorkspace workspace(m_workingDir);
    if (!checkWorkspaceRoot(workspace))
        return fail(m_error);
    if (!workspace.isInitialised() && arguments.manifestUrl.isEmpty())
        return fail(QStringLiteral("init needs the manifest repository's address: -u URL"));
    const bool madeRepoDir = !QFileInfo::exists(workspace.repoDir());
    if (!lockWorkspace(workspace))
        return fail(m_error);
    if (workspace.isInitialised()) {
        // Initialised before: take the new address and branch, then update.
        const QString gitDir = gitDirArgument(manifestGitDir(workspace));
        QByteArray output;
        if (!arguments.manifestUrl.isEmpty()
            && !m_git.capture({gitDir, QStringLiteral("config"), QStringLiteral("remote.origin.url"),
                               arguments.manifestUrl},
                              &output))
            return fail(QStringLiteral("cannot set the manifest address: ") + m_git.errorText());
        QString branch = arguments.manifestBranch;
        RepoManifest manifest;
        if ((branch.isEmpty() && !manifestBranch(workspace, &branch))
            || !updateManifest(workspace, branch, ManifestUpdate::Always) || !loadManifest(workspace, &manifest))
            return fail(m_error);
    } else {
        // Cloned beside its place and moved in only when complete, so a failed
        // init never leaves a .repo/manifests that looks initialised.
        const QString temporary = workspace.manifestsDir() + QLatin1String(kTemporarySuffix);
        const auto cleanUp = [&]() {
            QDir(temporary).removeRecursively();
            if (madeRepoDir)
                QDir().rmdir(workspace.repoDir());
        };
        QDir(temporary).removeRecursively();
        QStringList clone{QStringLiteral("clone"), QStringLiteral("--progress")};
        if (!arguments.manifestBranch.isEmpty())
            clone << QStringLiteral("-b") << arguments.manifestBranch;
        clone << QStringLiteral("--") << arguments.manifestUrl << temporary;
        if (!m_git.run(clone, GitRunner::Talk::Server)) {
            cleanUp();
            return fail(withGitReason(QStringLiteral("cannot clone the manifest repository from %1%2")
                                          .arg(arguments.manifestUrl,
                                               arguments.manifestBranch.isEmpty()
                                                   ? QString()
                                                   : QStringLiteral(" (branch %1)").arg(arguments.manifestBranch))));
        }
        RepoManifest manifest;
        const QString manifestFile = temporary + QLatin1Char('/') + QFileInfo(workspace.manifestFile()).fileName();
        if (!acceptManifest(workspace, manifestFile, arguments.manifestUrl, &manifest)) {
            cleanUp();
            return fail(m_error);
        }
        QString why;
        if (!FileOps::rename(temporary, workspace.manifestsDir(), &why)) {
            cleanUp();
            return fail(QStringLiteral("cannot move the manifest checkout into place: ") + why);
        }
        stampManifest(workspace);
    }
    m_out.writeLine(QStringLiteral("repo has been initialized in %1").arg(workspace.root()));
    return kSuccess;
}

int RepoTool::sync(const RepoArguments &arguments)
{
    const RepoWorkspace workspace(m_workingDir);
    if (!checkWorkspaceRoot(workspace) || !checkInitialised(workspace) || !lockWorkspace(workspace))
        return fail(m_error);

    const bool manifestNamed = arguments.projects.isEmpty()
                               || arguments.projects.contains(QLatin1String(kManifestProjectName));
    QString branch;
    RepoManifest manifest;
    if (((manifestNamed || !manifestIsFresh(workspace))
         && (!manifestBranch(workspace, &branch)
             || !updateManifest(workspace, branch,
                                manifestNamed ? ManifestUpdate::Always : ManifestUpdate::WhenChanged)))
        || !loadManifest(workspace, &manifest))
        return fail(m_error);

    // Every name is looked up before anything is fetched.
    QVector<RepoProject> targets;
    QStringList unknown;
    if (arguments.projects.isEmpty())
        targets = manifest.projects();
    for (const QString &key : arguments.projects) {
        const QVector<RepoProject> found = manifest.find(key);
        if (found.isEmpty() && key != QLatin1String(kManifestProjectName))
            unknown << key;
        for (const RepoProject &project : found) {
            const auto samePath = [&project](const RepoProject &p) { return p.path == project.path; };
            if (std::none_of(targets.cbegin(), targets.cend(), samePath))
                targets << project;
        }
    }
    if (!unknown.isEmpty())
        return fail(QStringLiteral("not in the manifest: %1").arg(unknown.join(QStringLiteral(", "))));
    // A project holding others is checked out first, around their places.
    const ProjectNesting nesting(manifest);
    targets = ProjectNesting::outerFirst(targets);
    for (const RepoProject &project : qAsConst(targets)) {
        if (!checkCheckoutPlace(workspace, project, nesting.innerOf(project)))
            return fail(m_error);
    }
    for (const RepoProject &project : qAsConst(targets))
        warnOfSkippedElements(project);

    bool refused = false;
    for (const RepoProject &project : qAsConst(targets)) {
        m_out.writeLine(QStringLiteral("Fetching project %1").arg(project.name));
        // Looked at again right before: a checkout made moments ago (a
        // project of the same name at "a" whose content holds a link "b")
        // may have put a link or files on this project's way. Only this
        // project is refused.
        const QVector<const RepoProject *> inner = nesting.innerOf(project);
        if (!checkCheckoutPlace(workspace, project, inner)) {
            fail(m_error);
            refused = true;
            continue;
        }
        m_projectRefused = false;
        if (!syncProject(workspace, project, arguments.forceSync, inner)) {
            fail(m_error);
            if (!m_projectRefused)
                return kFailure;
            refused = true;
        }
    }
    if (refused)
        return kFailure;
    m_out.writeLine(QStringLiteral("repo sync has finished successfully."));
    return kSuccess;
}

bool RepoTool::checkCheckoutPlace(const RepoWorkspace &workspace, const RepoProject &project,
                                  const QVector<const RepoProject *> &inner)
{
    // Every place the sync writes, walked from the root without following
    // links: content of one project must not redirect another's writes.
    const std::pair<RepoWorkspace::Place, const char *> places[] = {
        {RepoWorkspace::Place::Checkout, "checkout"},
        {RepoWorkspace::Place::GitDir, "git directory"},
        {RepoWorkspace::Place::ObjectStore, "object store"}};
    QString place;
    for (const auto &[kind, what] : places) {
        workspace.writePlace(kind, project, &place);
        const QString relative = relativePlace(workspace, place);
        if (const QString why = PlaceWalk::problem(workspace.root(), relative, m_installationDir); !why.isEmpty()) {
            m_error = QStringLiteral("the %1 %2 of %3 %4; not synced")
                          .arg(QLatin1String(what), relative, project.name, why);
            return false;
        }
    }
    // Nothing there, an empty folder, this project's own checkout, or the
    // checkouts of projects inside this one, which it is checked out around.
    // Not even --force-sync writes over anything else: it may be anybody's
    // files.
    const QString checkout = workspace.checkoutOf(project);
    const QFileInfo info(checkout);
    if (!entryExists(checkout))
        return true;
    if (info.isDir()
        && (QDir(checkout).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            || workspace.holdsCheckoutOf(project)
            || ProjectNesting::holdsOnlyInnerCheckouts(workspace, project, inner)))
        return true;
    m_error = QStringLiteral("%1 is in the way of %2: it is not a checkout of that project; move it away first")
                  .arg(project.path, project.name);
    return false;
}

bool RepoTool::syncProject(const RepoWorkspace &workspace, const RepoProject &project, bool force,
                           const QVector<const RepoProject *> &inner)
{
    if (!prepareGitDir(workspace, project, force))
        return false;

    const QString gitDir = workspace.gitDirOf(project);
    const QString tracking = trackingRefspec(project.remote);
    if (!fetch(gitDir, {}, {project.url(), tracking, QLatin1String(kTagsRefspec)},
               QStringLiteral("cannot fetch %1 from %2").arg(project.name, project.url())))
        return false;
    const QString commit = resolveRevision(gitDir, project);
    if (commit.isEmpty()) {
        m_error = QStringLiteral("revision %1 of %2 is not in %3").arg(project.revision, project.name, project.url());
        return false;
    }
    if (!leavesRoomForInner(workspace, project, inner, commit) || !prepareCheckout(workspace, project)
        || !excludeInner(workspace, project, inner))
        return false;

    QStringList checkout{gitDirArgument(gitDir), workTreeArgument(workspace.checkoutOf(project)),
                         QStringLiteral("-c"), QStringLiteral("advice.detachedHead=false"),
                         QStringLiteral("checkout"), QStringLiteral("--progress")};
    if (force)
        checkout << QStringLiteral("--force");
    checkout << QStringLiteral("--detach") << commit << QStringLiteral("--");
    if (!m_git.run(checkout)) {
        removeIndexLockOfEndedGit(gitDir);
        m_error = withGitReason(force ? QStringLiteral("cannot check out %1 in %2").arg(project.name, project.path)
                                      : QStringLiteral("cannot check out %1 in %2; local changes are in the way "
                                                       "(--force-sync overwrites them)")
                                            .arg(project.name, project.path));
        return false;
    }
    return true;
}

bool RepoTool::prepareGitDir(const RepoWorkspace &workspace, const RepoProject &project, bool force)
{
    const QString objectStore = workspace.objectStoreOf(project);
    const QString gitDir = workspace.gitDirOf(project);
    if (!GitDirFiles::isComplete(objectStore)
        && !makeRepository(workspace, objectStore, QStringLiteral("object store"), GitDirFiles::createBareRepository))
        return false;

    const bool ours = workspace.hasGitDirOf(project);
    if (ours && GitDirFiles::isComplete(gitDir)) {
        // The manifest may have moved the project to another address or remote.
        GitConfigFile config;
        if (config.load(gitDir + QStringLiteral("/config"))
            && config.value(QStringLiteral("remote.%1.url").arg(project.remote)) == project.url())
            return true;
        const QString gitDirArg = gitDirArgument(gitDir);
        const QStringList remote{project.remote, project.url()};
        QByteArray ignored;
        if (m_git.capture(QStringList{gitDirArg, QStringLiteral("remote"), QStringLiteral("set-url"),
                                      QStringLiteral("--")} + remote, &ignored)
            || m_git.capture(QStringList{gitDirArg, QStringLiteral("remote"), QStringLiteral("add"),
                                         QStringLiteral("--")} + remote, &ignored))
            return true;
        m_error = QStringLiteral("cannot record the remote of %1: %2").arg(project.name, m_git.errorText());
        return false;
    }

    // One of this project's own whose making was broken off is made again.
    if (!ours && entryExists(gitDir) && !force) {
        m_error = QStringLiteral("%1 does not belong to %2; --force-sync replaces it").arg(gitDir, project.name);
        return false;
    }
    // A git directory of its own (refs, index, configuration with the
    // remote) whose objects are the shared store of every project with this
    // name.
    const QString objects = QDir(gitDir).relativeFilePath(objectStore + QStringLiteral("/objects"));
    return makeRepository(workspace, gitDir, QStringLiteral("git directory"),
                          [&](const QString &dir, QString *error) {
                              return GitDirFiles::createLinkedGitDir(dir, objects, project.remote, project.url(),
                                                                     error);
                          });
}

bool RepoTool::makeRepository(const RepoWorkspace &workspace, const QString &place, const QString &what,
                              const std::function<bool(const QString &, QString *)> &make)
{
    const QString temporary = workspace.repoDir() + QLatin1Char('/') + QLatin1String(kTemporaryDir)
                            + QLatin1Char('/') + QLatin1String(kNewRepository);
    FileOps::removeEntry(temporary);
    QString why;
    bool made = FileOps::makePath(QFileInfo(temporary).path(), &why) && make(temporary, &why);
    if (made && entryExists(place)) {
        // What is there is incomplete (or not the project's own, with
        // --force-sync). Objects fetched into it are kept: projects sharing
        // the name may need them.
        const QFileInfo oldObjects(place + QStringLiteral("/objects"));
        const QString newObjects = temporary + QStringLiteral("/objects");
        if (oldObjects.isDir() && !oldObjects.isSymLink() && QFileInfo(newObjects).isDir()
            && !QFileInfo(newObjects).isSymLink())
            made = FileOps::removeEntry(newObjects) && FileOps::rename(oldObjects.filePath(), newObjects, &why);
        if (made && !FileOps::removeEntry(place)) {
            why = QStringLiteral("%1 cannot be removed").arg(place);
            made = false;
        }
    }
    made = made && FileOps::makePath(QFileInfo(place).path(), &why) && FileOps::rename(temporary, place, &why);
    if (made)
        return true;
    FileOps::removeEntry(temporary);
    m_error = QStringLiteral("cannot create the %1 %2: %3").arg(what, place, why);
    return false;
}

// git checks a tree out over whatever is in its way: a forced checkout
// deletes a folder where the tree has a file or a link, and an excluded one
// even without force. The revision's entries at and on the way to the inner
// places that hold something are looked up first. Where the project's
// current checkout has an entry over an inner place already, what is there
// is its own (a manifest that gives one of its folders to an inner project,
// which stays refused), and git handles it as ever; an inner project's own
// checkout is never left to git.
bool RepoTool::leavesRoomForInner(const RepoWorkspace &workspace, const RepoProject &project,
                                  const QVector<const RepoProject *> &inner, const QString &commit)
{
    QVector<const RepoProject *> present;
    for (const RepoProject *other : inner) {
        if (entryExists(workspace.checkoutOf(*other)))
            present << other;
    }
    const QString gitDir = workspace.gitDirOf(project);
    const auto entries = [&](const QString &revision, QByteArray *output) {
        return m_git.capture(QStringList{gitDirArgument(gitDir), QStringLiteral("ls-tree"), QStringLiteral("-z"),
                                         QStringLiteral("-t"), QStringLiteral("--full-tree"), revision,
                                         QStringLiteral("--")}
                                 + ProjectNesting::treePaths(project, present),
                             output);
    };
    QByteArray checkedOut;
    if (!present.isEmpty() && workspace.hasGitFileOf(project) && entries(QStringLiteral("HEAD"), &checkedOut)) {
        for (const ProjectNesting::Covering &covering : ProjectNesting::coverings(checkedOut, project, present)) {
            if (!workspace.holdsCheckoutOf(*covering.inner))
                present.removeOne(covering.inner);
        }
    }
    if (present.isEmpty())
        return true;
    QByteArray wanted;
    if (!entries(commit, &wanted)) {
        m_error = QStringLiteral("cannot read the revision of %1: %2").arg(project.name, m_git.errorText());
        return false;
    }
    m_error = ProjectNesting::treeConflict(wanted, project, present);
    m_projectRefused = !m_error.isEmpty();
    return m_error.isEmpty();
}

bool RepoTool::excludeInner(const RepoWorkspace &workspace, const RepoProject &project,
                            const QVector<const RepoProject *> &inner)
{
    const QString info = workspace.gitDirOf(project) + QStringLiteral("/info");
    const QString path = info + QStringLiteral("/exclude");
    QFile file(path);
    const QByteArray old = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    const QByteArray wanted = ProjectNesting::excludeWithInner(old, project, inner);
    if (wanted == old)
        return true;
    // Written beside and renamed over it: never half a file, never through a link.
    const QString temporary = path + QLatin1String(kTemporarySuffix);
    QString why;
    FileOps::removeEntry(temporary);
    if (FileOps::makePath(info, &why) && FileOps::writeNewFile(temporary, wanted, &why)
        && FileOps::rename(temporary, path, &why))
        return true;
    FileOps::removeEntry(temporary);
    m_error = QStringLiteral("cannot keep the projects inside %1 out of its git: %2").arg(project.name, why);
    return false;
}

// The place was checked (checkCheckoutPlace): nothing, an empty folder, the
// project's own checkout or the checkouts of the projects inside it.
bool RepoTool::prepareCheckout(const RepoWorkspace &workspace, const RepoProject &project)
{
    if (workspace.hasGitFileOf(project))
        return true;
    const QString checkout = workspace.checkoutOf(project);
    QString why;
    if (!FileOps::makePath(checkout, &why)
        || !FileOps::writeNewFile(checkout + QStringLiteral("/.git"), workspace.gitFileContent(project), &why)) {
        m_error = QStringLiteral("cannot create the checkout %1: %2").arg(checkout, why);
        return false;
    }
    return true;
}

void RepoTool::removeIndexLockOfEndedGit(const QString &gitDir)
{
    if (m_git.endSignal() != 0)
        FileOps::removeEntry(gitDir + QStringLiteral("/index.lock"));
}

QString RepoTool::resolveRevision(const QString &gitDir, const RepoProject &project)
{
    const QString &revision = project.revision;
    const QString remoteRefs = QStringLiteral("refs/remotes/%1/").arg(project.remote);
    const QString localBranches = QStringLiteral("refs/heads/");
    QStringList candidates;
    if (GitDirFiles::isObjectId(revision))
        candidates << revision;
    else if (revision.startsWith(localBranches))
        candidates << remoteRefs + revision.mid(localBranches.size());
    else if (revision.startsWith(QLatin1String("refs/")))
        candidates << revision;
    else
        candidates << remoteRefs + revision << QStringLiteral("refs/tags/") + revision;

    // A branch (nearly every manifest's revision) is read from the refs the
    // fetch has just written; anything else is git's to resolve.
    if (candidates.first().startsWith(remoteRefs)) {
        const QString commit = GitDirFiles::refValue(gitDir, candidates.first());
        if (!commit.isEmpty())
            return commit;
    }
    for (const QString &candidate : qAsConst(candidates)) {
        QByteArray output;
        if (m_git.capture({gitDirArgument(gitDir), QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                           QStringLiteral("-q"), candidate + QStringLiteral("^{commit}")},
                          &output))
            return QString::fromUtf8(output).trimmed();
    }
    return QString();
}

int RepoTool::list(const RepoArguments &arguments)
{
    const RepoWorkspace workspace(m_workingDir);
    if (!checkInitialised(workspace))
        return fail(m_error);
    RepoManifest manifest;
    if (!loadManifest(workspace, &manifest))
        return fail(m_error);

    RepoListFilter filter;
    filter.setGroups(arguments.groups);
    filter.setProjects(arguments.projects);
    filter.setPatterns(arguments.patterns);

    // Written in pieces: a listing of thousands of projects is never held
    // whole (a large buffer costs more in fresh memory than its writes).
    QString output;
    output.reserve(kListChunk + kListChunk / 4);
    for (const int index : manifest.pathOrder()) {
        const RepoProject *project = &manifest.projects().at(index);
        if (!filter.matches(*project) || (!arguments.all && !workspace.isCheckedOut(*project)))
            continue;
        warnOfSkippedElements(*project);
        if (arguments.nameOnly)
            output += project->name;
        else
            appendListLine(*project, &output);
        output.append(QLatin1Char('\r')).append(QLatin1Char('\n'));
        if (output.size() >= kListChunk) {
            m_out.write(output.toUtf8());
            output.resize(0);
        }
    }
    m_out.write(output.toUtf8());
    return kSuccess;
}
