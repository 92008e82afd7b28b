#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

struct RepoProject;

// Where things live under a workspace root:
//   .repo/manifests/                  checkout of the manifest repository
//   .repo/manifests.updated           when that checkout was last updated
//   .repo/local_manifests/*.xml       the user's own additions to the manifest
//   .repo/project-objects/<name>.git  a project's object store, shared by name
//   .repo/projects/<path>.git         a project's git directory (its "objects"
//                                     is a link into the object store)
//   <path>/                           the project's checkout; <path>/.git is a
//                                     file naming its git directory
class RepoWorkspace
{
public:
    explicit RepoWorkspace(const QString &root); // absolute, no trailing "/"

    QString root() const { return m_root; }
    QString repoDir() const;
    QString manifestsDir() const;
    QString manifestFile() const;
    // The user's own manifests, read after the manifest checkout's.
    QString localManifestsDir() const;
    // Where a single local manifest was kept once; it is no longer read.
    QString oldLocalManifestFile() const;
    // When the manifest checkout was last brought up to date: milliseconds
    // since the epoch, written by init and every manifest update.
    QString manifestStampFile() const;
    // init has run here: .repo/manifests exists.
    bool isInitialised() const;
    QString objectStoreOf(const RepoProject &project) const;
    QString gitDirOf(const RepoProject &project) const;
    QString checkoutOf(const RepoProject &project) const;
    // One of the three places above written over *into, whose room is
    // reused (the installation check asks for every place of every project).
    enum class Place { ObjectStore, GitDir, Checkout };
    void writePlace(Place place, const RepoProject &project, QString *into) const;
    // Whether the place and folder (cleaned, no trailing "/") differ at a
    // character both have, so that neither lies in the other; false when
    // they do not or it is not known. Cheaper than building the place.
    bool placeDiffers(Place place, const RepoProject &project, QStringView folder) const;

    // What a checkout's .git file holds: "gitdir: " and the path of the
    // project's git directory, relative, so the workspace can be moved as a
    // whole (WorkspaceLayout::checkoutGitFile).
    QByteArray gitFileContent(const RepoProject &project) const;
    // The checkout's .git is a file (not a link) holding gitFileContent.
    bool hasGitFileOf(const RepoProject &project) const;
    // The project's git directory exists and its objects are the object
    // store of the project's name.
    bool hasGitDirOf(const RepoProject &project) const;
    // Both: what is at the project's path is that project's own checkout.
    bool holdsCheckoutOf(const RepoProject &project) const;

    // A sync has checked the project out: its checkout and the index in its
    // git directory exist (a first sync that failed before checking out
    // leaves no index).
    bool isCheckedOut(const RepoProject &project) const;

private:
    // A place is the three joined.
    using PlaceParts = std::array<QStringView, 3>;
    PlaceParts partsOf(Place place, const RepoProject &project) const;

    QString m_root;
    // Built once: list and sync ask for these places of every project.
    QString m_objectsPrefix;  // <root>/.repo/project-objects/
    QString m_projectsPrefix; // <root>/.repo/projects/
};
