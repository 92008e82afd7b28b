// A manifest repository's default.xml as the repository tool reads it
// (removals and extensions included; without a manifest checkout every
// include is refused), against the three forms a manifest address takes.
#include "fuzzinput.h"
#include "repomanifest.h"
#include "repopathcheck.h"

#include <QSet>

namespace {

void checkParse(const QByteArray &xml, const QString &manifestUrl)
{
    RepoManifest manifest;
    if (!manifest.parse(xml, manifestUrl)) {
        FuzzInput::check(manifest.projects().isEmpty() && !manifest.errorString().isEmpty(),
                         "a refused manifest gives no project and a reason");
        return;
    }
    QSet<QString> paths;
    for (const RepoProject &project : manifest.projects()) {
        FuzzInput::check(RepoPathCheck::projectPathProblem(project.name).isEmpty()
                             && RepoPathCheck::projectPathProblem(project.path).isEmpty(),
                         "every accepted name and path passes the path check");
        FuzzInput::check(RepoPathCheck::revisionProblem(project.revision).isEmpty(),
                         "every accepted revision passes the revision check");
        FuzzInput::check(!project.url().isEmpty(), "every accepted project has an address");
        FuzzInput::check(!paths.contains(project.path), "no two projects share a path");
        paths.insert(project.path);
        FuzzInput::check(!manifest.find(project.path).isEmpty(), "a project is found by its path");
        for (const QString &skipped : project.skippedElements)
            FuzzInput::check(skipped.startsWith(QLatin1String("<copyfile")) || skipped.startsWith(QLatin1String("<linkfile")),
                             "only copyfile and linkfile are kept as skipped");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = FuzzInput::bytes(data, size);
    for (const char *url : {"https://gitee.com/astrel/zqd_resource_manifest", "git@gitee.com:astrel/manifest.git",
                            "file:///tmp/remote/zqd_resource_manifest"})
        checkParse(xml, QLatin1String(url));
    return 0;
}
