// An entry's name as the bytes of an update package hold it, read as the
// updater reads it (EntryName::decode) and then checked (resolveEntryPath).
// Input: byte 0 holds the flags (bit 0: the UTF-8 flag), byte 1 the length
// of the name, then the name's bytes; the rest is the extra field.
#include "entryname.h"
#include "entrypath.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzInput::bytes(data, size);
    if (input.size() < 2)
        return 0;
    const quint16 flags = (quint8(input.at(0)) & 1) ? EntryName::kUtf8Flag : 0;
    const QByteArray name = input.mid(2, quint8(input.at(1)));
    const QByteArray extra = input.mid(2 + name.size());

    const QString decoded = EntryName::decode(name, flags, extra);
    if (decoded.isNull())
        return 0;
    if (flags)
        FuzzInput::check(decoded.toUtf8() == name, "a flagged name is its UTF-8 bytes");
    if (!flags && EntryName::unicodePath(name, extra).isNull() && !EntryName::fromStrictUtf8(name).isNull())
        FuzzInput::check(decoded == QString::fromUtf8(name.constData(), name.size()), "valid UTF-8 is read as UTF-8");

    static const QString target = QStringLiteral("/opt/astrel/Korvan");
    const QString resolved = resolveEntryPath(target, decoded);
    if (!resolved.isNull())
        FuzzInput::check(resolved.startsWith(target + QLatin1Char('/')), "an accepted entry lands inside the target");
    return 0;
}
