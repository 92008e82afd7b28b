/*
 * Checks, through FuzzInput::check, the promises that reading a manifest makes, given the
 * manifest, whether the reading accepted it, and the address it came from. A refused reading must
 * leave no projects and no path order, and must give a reason. An accepted one is walked in its
 * pathOrder: each index must name a project, and paths must be strictly ascending and unique.
 * Every name, path and revision must pass RepoPathCheck, and every project must have an address
 * and be found by its path. A manifest read from the network must name no local fetch address.
 */
#pragma once

#include "fuzzinput.h"
#include "repomanifest.h"
#include "repopathcheck.h"

#include <QSet>

// What every reading of a manifest promises, whether it read one file or a
// manifest checkout with includes and local manifests.
namespace ManifestPromises {

// A fetch address that reads this computer: file:// or a path.
inline bool isLocalAddress(const QString &url)
{
    if (url.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return true;
    // Without "://", the address is local when the first colon is at index 1 or below, or when a
    // slash comes before that colon. Index 1 or below covers no colon (-1), a leading colon, or a
    // drive letter: "C:/x" has its colon at 1. "/a:b" has a slash at 0 before its colon at 2.
    // "git@host:x" has its colon at 8 and no earlier slash, so it is remote.
    const int colon = url.indexOf(QLatin1Char(':'));
    const int slash = url.indexOf(QLatin1Char('/'));
    return !url.contains(QLatin1String("://")) && (colon <= 1 || (slash >= 0 && slash < colon));
}

// manifest has just been read from manifestUrl, accepted is what the reading returned.
inline void check(const RepoManifest &manifest, bool accepted, const QString &manifestUrl)
{
    if (!accepted) {
        FuzzInput::check(manifest.projects().isEmpty() && manifest.pathOrder().isEmpty()
                             && !manifest.errorString().isEmpty(),
                         "a refused manifest gives no project and a reason");
        return;
    }
    FuzzInput::check(manifest.pathOrder().size() == manifest.projects().size(), "every project has a place in path order");
    // The manifest's own address decides whether its projects may fetch from local addresses.
    const bool localManifest = isLocalAddress(manifestUrl);
    QSet<QString> paths;
    const RepoProject *previous = nullptr;
    for (const int index : manifest.pathOrder()) {
        FuzzInput::check(index >= 0 && index < manifest.projects().size(), "the path order names projects");
        const RepoProject &project = manifest.projects().at(index);
        // The strict < against the previous path checks ascending order and the absence of repeats
        // in one comparison.
        FuzzInput::check(!previous || previous->path < project.path, "the path order is by path, without repeats");
        previous = &project;
        FuzzInput::check(RepoPathCheck::projectPathProblem(project.name).isEmpty()
                             && RepoPathCheck::checkoutPathProblem(project.path).isEmpty(),
                         "every accepted name and path passes the path check");
        FuzzInput::check(RepoPathCheck::revisionProblem(project.revision).isEmpty(),
                         "every accepted revision passes the revision check");
        FuzzInput::check(!project.url().isEmpty(), "every accepted project has an address");
        FuzzInput::check(localManifest || !isLocalAddress(project.fetch),
                         "a manifest from the network names no local address");
        // The set checks uniqueness by path on its own, apart from the order check above.
        FuzzInput::check(!paths.contains(project.path), "no two projects share a path");
        paths.insert(project.path);
        FuzzInput::check(!manifest.find(project.path).isEmpty(), "a project is found by its path");
        // Any other element that a reading kept as skipped breaks the promise.
        for (const QString &skipped : project.skippedElements)
            FuzzInput::check(skipped.startsWith(QLatin1String("<copyfile")) || skipped.startsWith(QLatin1String("<linkfile")),
                             "only copyfile and linkfile are kept as skipped");
    }
}

} // namespace ManifestPromises
