#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class RepoManifest;
class RepoWorkspace;
struct RepoProject;

// Projects checked out inside another project's checkout: a Yocto manifest
// puts poky's bitbake at layers/openembedded-core/bitbake, inside
// layers/openembedded-core, and some manifests nest a dozen projects in one.
// The outer project is checked out around the inner checkouts, whichever
// was synced first, and never writes over them: neither its checkout nor its
// git may delete, replace or fill an inner project's place.
//
// Paths are the manifest's (relative to the workspace root, no trailing "/").
class ProjectNesting
{
public:
    // The manifest must outlive this object.
    explicit ProjectNesting(const RepoManifest &manifest);

    // The projects whose paths lie inside outer's path, at any depth, in
    // path order.
    QVector<const RepoProject *> innerOf(const RepoProject &outer) const;

    // targets in the order a sync handles them: each project after every
    // target that holds it (outer before inner), the others as given.
    static QVector<RepoProject> outerFirst(const QVector<RepoProject> &targets);

    // What may be found at the outer project's path before its first
    // checkout, besides nothing or an empty folder: the inner projects'
    // checkouts (recognised exactly as checkouts of those projects), empty
    // folders at their paths, and real folders on the way to them holding
    // nothing else. Links are not followed.
    static bool holdsOnlyInnerCheckouts(const RepoWorkspace &workspace, const RepoProject &outer,
                                        const QVector<const RepoProject *> &inner);

    // The paths, relative to the outer checkout, to look up in the outer
    // tree (git ls-tree -t) before it is checked out over the inner
    // projects given: each inner path and every folder on the way to it.
    static QStringList treePaths(const RepoProject &outer, const QVector<const RepoProject *> &inner);
    // An entry of an outer tree that covers an inner project's place: any
    // entry at it, or anything but a folder on the way to it.
    struct Covering
    {
        const RepoProject *inner;
        QString path; // of the entry, relative to the workspace root
        QString kind; // "a file", "a folder", ...
        bool atPlace; // else on the way to it
    };
    // The coverings in an outer tree, given as the output of `git ls-tree
    // -z -t --full-tree COMMIT -- treePaths(...)`.
    static QVector<Covering> coverings(const QByteArray &lsTreeOutput, const RepoProject &outer,
                                       const QVector<const RepoProject *> &inner);
    // Why that tree would write over an inner project's place, naming both
    // projects; empty when it leaves room for all of them.
    static QString treeConflict(const QByteArray &lsTreeOutput, const RepoProject &outer,
                                const QVector<const RepoProject *> &inner);

    // The outer git directory's info/exclude with the inner projects'
    // places excluded (one anchored line each, in a block of the tool's
    // own that replaces the block written before; the user's lines stay,
    // a line equal to the block's opening one included), so the outer's
    // git never lists them as untracked files, nor cleans them away.
    // Given its own result it gives that back unchanged.
    static QByteArray excludeWithInner(const QByteArray &exclude, const RepoProject &outer,
                                       const QVector<const RepoProject *> &inner);

private:
    const RepoManifest &m_manifest;
};
