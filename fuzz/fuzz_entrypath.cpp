// An entry name of an update package, as the updater checks it before
// anything is unpacked. The name is read both ways an archive may carry it
// (UTF-8 when the archive flags it so, a single-byte code page otherwise).
#include "entrypath.h"
#include "fuzzinput.h"

namespace {

void checkName(const QString &entryName)
{
    static const QString target = QStringLiteral("/opt/astrel/Korvan");
    const QString resolved = resolveEntryPath(target, entryName);
    if (resolved.isNull())
        return;
    FuzzInput::check(resolved.startsWith(target + QLatin1Char('/')) && resolved.size() > target.size() + 1,
                     "an accepted entry lands strictly inside the target");
    FuzzInput::check(!resolved.contains(QLatin1Char('\\')), "an accepted entry holds no backslash");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray name = FuzzInput::bytes(data, size);
    checkName(QString::fromUtf8(name));
    checkName(QString::fromLatin1(name));
    return 0;
}
