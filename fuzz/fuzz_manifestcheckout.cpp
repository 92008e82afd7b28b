// A manifest checkout as the repository tool reads it at every command: its
// default.xml, the files that one includes and the local manifests read
// after it. The input's chunks (split at byte 0xFF) are the files, in this
// order; a missing chunk leaves its file missing:
//   default.xml, a.xml, sub/b.xml (in the checkout), x.xml, y.xml (local
//   manifests), o.xml (outside the checkout, reached through its link "out")
// Each checkout is read as one fetched from this computer and as one fetched
// from the network.
#include "fuzzinput.h"
#include "manifestpromises.h"
#include "repomanifest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The checkout's files, made once; each input rewrites them.
class Checkout
{
public:
    Checkout()
    {
        const QString root = m_dir.path();
        m_default = root + QStringLiteral("/checkout/default.xml");
        m_localDir = root + QStringLiteral("/local_manifests");
        m_files = QStringList{m_default,
                   root + QStringLiteral("/checkout/a.xml"),
                   root + QStringLiteral("/checkout/sub/b.xml"),
                   m_localDir + QStringLiteral("/x.xml"),
                   m_localDir + QStringLiteral("/y.xml"),
                   root + QStringLiteral("/outside/o.xml")};
        for (const char *folder : {"checkout/sub", "local_manifests", "outside"}) {
            if (!QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder)))
                std::abort(); // the fuzzer's own set-up failed, not the reader
        }
        if (!QFile::link(QStringLiteral("../outside"), root + QStringLiteral("/checkout/out")))
            std::abort();
    }

    void write(const QList<QByteArray> &contents) const
    {
        for (int at = 0; at < m_files.size(); ++at) {
            QFile file(m_files.at(at));
            if (at >= contents.size()) {
                file.remove();
                continue;
            }
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents.at(at)) != contents.at(at).size())
                std::abort();
        }
    }

    QString manifestFile() const { return m_default; }
    QString localManifestDir() const { return m_localDir; }

private:
    QTemporaryDir m_dir;
    QString m_default;
    QString m_localDir;
    QStringList m_files;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Checkout checkout;
    checkout.write(FuzzInput::chunks(FuzzInput::bytes(data, size)));
    QStringList locals;
    FuzzInput::check(RepoManifest::localManifestFiles(checkout.localManifestDir(), &locals),
                     "the local manifests' folder is listed");
    for (const char *url : {"file:///srv/git/zqd_resource_manifest", "https://gitee.com/astrel/zqd_resource_manifest"}) {
        RepoManifest manifest;
        const bool accepted = manifest.load(checkout.manifestFile(), QLatin1String(url), locals);
        ManifestPromises::check(manifest, accepted, QLatin1String(url));
    }
    return 0;
}
