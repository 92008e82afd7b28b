/*
 * Turns a workspace root into the absolute paths of its .repo layout, and checks on disk what a
 * project's places hold. Each project place is three string views from partsOf. writePlace joins
 * them (behind objectStoreOf, gitDirOf and checkoutOf), and placeDiffers compares them without
 * building the path. The two fixed prefixes are built once in the constructor.
 */
#include "repoworkspace.h"

#include "repoproject.h"
#include "workspacelayout.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace WorkspaceLayout;

// The prefixes call repoDir(), which reads m_root; this works only because m_root is declared
// before them.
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

QString RepoWorkspace::localManifestsDir() const
{
    return repoDir() + QStringLiteral("/local_manifests");
}

QString RepoWorkspace::oldLocalManifestFile() const
{
    return repoDir() + QStringLiteral("/local_manifest.xml");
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

RepoWorkspace::PlaceParts RepoWorkspace::partsOf(Place place, const RepoProject &project) const
{
    // These are static, so their views outlive the call; the other views point into the prefixes
    // and the project's name and path, which must outlive the result.
    static const QString slash = QStringLiteral("/");
    static const QString gitSuffix = QLatin1String(kGitSuffix);
    switch (place) {
    case Place::ObjectStore:
        return {m_objectsPrefix, project.name, gitSuffix};
    case Place::GitDir:
        return {m_projectsPrefix, project.path, gitSuffix};
    case Place::Checkout:
        break;
    }
    return {m_root, slash, project.path};
}

void RepoWorkspace::writePlace(Place place, const RepoProject &project, QString *into) const
{
    const PlaceParts parts = partsOf(place, project);
    // Sized once and filled in place: appends cost more than the copying.
    into->resize(int(parts[0].size() + parts[1].size() + parts[2].size()));
    // data() on the resized string gives its writable buffer, and every character is written, so
    // nothing of what *into held before survives.
    QChar *out = into->data();
    for (const QStringView part : parts)
        out = std::copy(part.cbegin(), part.cend(), out);
}

bool RepoWorkspace::placeDiffers(Place place, const RepoProject &project, QStringView folder) const
{
    const PlaceParts parts = partsOf(place, project);
    // A place that ends in "/" is compared without it: not known.
    if (parts[2].isEmpty() || parts[2].back() == QLatin1Char('/'))
        return false;
    // Any differing character will do: the project's own part, which tells
    // most places apart from the folder at once, is compared first.
    const qsizetype starts[3] = {0, parts[0].size(), parts[0].size() + parts[1].size()};
    // With root "/w" and path "a/b", the checkout parts start at 0, 2 and 3. Folder "/w/a/c"
    // differs in the last part ("a/c" against "a/b"): true. Folder "/w/a" matches "a" and both
    // earlier parts: false, since the folder holds the place.
    for (int part = 2; part >= 0; --part) {
        if (starts[part] >= folder.size())
            continue;
        // Only the overlap is compared, so length alone never makes a difference.
        const qsizetype common = std::min(parts[part].size(), folder.size() - starts[part]);
        if (folder.mid(starts[part], common) != parts[part].left(common))
            return true;
    }
    return false;
}

QByteArray RepoWorkspace::gitFileContent(const RepoProject &project) const
{
    return checkoutGitFile(project.path);
}

bool RepoWorkspace::hasGitFileOf(const RepoProject &project) const
{
    const QString gitFile = checkoutOf(project) + QStringLiteral("/.git");
    const QFileInfo info(gitFile);
    QFile file(gitFile);
    // The file is opened only once both info checks pass, and its whole content must match byte
    // for byte; a trailing newline fails.
    return info.isFile() && !info.isSymLink() && file.open(QIODevice::ReadOnly)
        && file.readAll() == gitFileContent(project);
}

bool RepoWorkspace::hasGitDirOf(const RepoProject &project) const
{
    const QString gitDir = gitDirOf(project);
    const QFileInfo objects(gitDir + QStringLiteral("/objects"));
    // canonicalFilePath is empty for a missing path, so the emptiness check keeps a missing store
    // from matching a dangling link.
    const QString store = QFileInfo(objectStoreOf(project) + QStringLiteral("/objects")).canonicalFilePath();
    return QFileInfo::exists(gitDir + QStringLiteral("/HEAD")) && objects.isSymLink() && !store.isEmpty()
        && objects.canonicalFilePath() == store;
}

bool RepoWorkspace::holdsCheckoutOf(const RepoProject &project) const
{
    return hasGitFileOf(project) && hasGitDirOf(project);
}

bool RepoWorkspace::isCheckedOut(const RepoProject &project) const
{
    return QFileInfo(checkoutOf(project)).isDir() && QFileInfo::exists(gitDirOf(project) + QStringLiteral("/index"));
}
