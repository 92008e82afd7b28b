// A manifest repository's default.xml as the repository tool reads it
// (removals and extensions included; without a manifest checkout every
// include is refused), against the three forms a manifest address takes.
#include "fuzzinput.h"
#include "manifestpromises.h"
#include "repomanifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = FuzzInput::bytes(data, size);
    for (const char *url : {"https://gitee.com/astrel/zqd_resource_manifest", "git@gitee.com:astrel/manifest.git",
                            "file:///tmp/remote/zqd_resource_manifest"}) {
        RepoManifest manifest;
        const bool accepted = manifest.parse(xml, QLatin1String(url));
        ManifestPromises::check(manifest, accepted, QLatin1String(url));
    }
    return 0;
}
