// What the repository tool reads when it checks an outer project out around
// the projects inside it: git's listing of the outer revision's entries at
// and on the way to the inner places (paths are the server's), and the
// outer git directory's info/exclude (the user may edit it). The input is
// the listing, byte 0xFF, then the exclude file.
#include "fuzzinput.h"
#include "projectnesting.h"
#include "repoproject.h"

namespace {

RepoProject projectAt(const char *path, const char *name)
{
    RepoProject project;
    project.path = QString::fromUtf8(path);
    project.name = QString::fromUtf8(name);
    return project;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzInput::bytes(data, size);
    const int split = input.indexOf(FuzzInput::kChunkSeparator);
    const QByteArray listing = split < 0 ? input : input.left(split);
    const QByteArray exclude = split < 0 ? QByteArray() : input.mid(split + 1);

    const RepoProject outer = projectAt("layers/oe", "poky/oe-core");
    const RepoProject inner[] = {projectAt("layers/oe/bitbake", "poky/bitbake"),
                                 projectAt("layers/oe/meta/sub", "meta-sub"),
                                 projectAt("layers/oe/资料/例程 a", "examples")};
    const QVector<const RepoProject *> all{&inner[0], &inner[1], &inner[2]};

    const QVector<ProjectNesting::Covering> coverings = ProjectNesting::coverings(listing, outer, all);
    for (const ProjectNesting::Covering &covering : coverings) {
        FuzzInput::check(all.contains(covering.inner), "a covering names an inner project");
        FuzzInput::check(covering.atPlace ? covering.path == covering.inner->path
                                          : covering.inner->path.startsWith(covering.path + QLatin1Char('/')),
                         "a covering lies at the inner place or on the way to it");
    }
    FuzzInput::check(ProjectNesting::treeConflict(listing, outer, all).isEmpty() == coverings.isEmpty(),
                     "a revision is refused exactly when it covers an inner place");

    const QByteArray with = ProjectNesting::excludeWithInner(exclude, outer, all);
    const QByteArray without = ProjectNesting::excludeWithInner(exclude, outer, {});
    FuzzInput::check(ProjectNesting::excludeWithInner(with, outer, all) == with, "writing the block again changes nothing");
    // Writing the block ends the user's last line where it had no line break.
    const auto lines = [](QByteArray text) { return text.isEmpty() || text.endsWith('\n') ? text : text + '\n'; };
    FuzzInput::check(lines(ProjectNesting::excludeWithInner(with, outer, {})) == lines(without),
                     "the user's lines are the same with the block and without it");
    FuzzInput::check(ProjectNesting::excludeWithInner(without, outer, {}) == without, "no block is left behind");
    return 0;
}
