#include "webengine.h"

#include "certtrust.h"
#include "platform.h"
#include "weburl.h"

#include <QLibrary>
#include <QtGlobal>

#include <dlfcn.h>

namespace {

constexpr char kEntryPoint[] = "korvanWebEngine";
constexpr char kModuleName[] = "libkorvan_webengine.so";

using EntryPoint = WebEngine *(*)(const WebEngineHost *);

const WebEngineHost kHost{&CertTrust::chainIsTrusted, &webUrlFrom};

EntryPoint findEntryPoint()
{
    // Linked into the program.
    if (void *linked = ::dlsym(RTLD_DEFAULT, kEntryPoint))
        return reinterpret_cast<EntryPoint>(linked);
    // Beside the executable, as installed; else, for programs run from the
    // build tree, where the build put it.
    const QString executableDir = Platform::executableDirPath();
    QStringList candidates{executableDir + QLatin1Char('/') + QLatin1String(kModuleName)};
#ifdef KORVAN_WEBENGINE_BUILD_PATH
    // Only for a program inside the build tree: an installation never loads
    // code from wherever it happened to be built.
    if (executableDir.startsWith(QStringLiteral(KORVAN_BUILD_DIR "/")))
        candidates << QStringLiteral(KORVAN_WEBENGINE_BUILD_PATH);
#endif
    for (const QString &path : qAsConst(candidates)) {
        QLibrary module(path);
        // The module stays loaded for the rest of the process.
        if (const auto entry = reinterpret_cast<EntryPoint>(module.resolve(kEntryPoint)))
            return entry;
        qWarning("web engine module %s: %s", qPrintable(path), qPrintable(module.errorString()));
    }
    return nullptr;
}

} // namespace

WebEngine *WebEngine::instance()
{
    static const EntryPoint entry = findEntryPoint();
    return entry ? entry(&kHost) : nullptr;
}
