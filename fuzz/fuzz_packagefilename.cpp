// The Content-Disposition value of the update server's package reply, as the
// update dialog takes the package's file name from it before it stores the
// download in the installation's temp folder.
#include "fuzzinput.h"
#include "packagefilename.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = packageFileName(FuzzInput::bytes(data, size));
    if (name.isEmpty())
        return 0;
    FuzzInput::check(name.endsWith(QLatin1String("zip")), "a package name ends in zip");
    FuzzInput::check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')),
                     "a package name is one file name, never a path");
    for (const QChar c : name)
        FuzzInput::check(c.category() != QChar::Other_Control, "a package name holds no control character");
    return 0;
}
