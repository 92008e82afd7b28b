// The version number the update server offers ("verNum"), turned into the
// number the update dialog compares with its own. The dialog takes the text
// out of the server's JSON itself; the input here is that text's bytes.
#include "fuzzinput.h"
#include "updateversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzInput::bytes(data, size));
    const quint32 number = versionNumber(text);
    FuzzInput::check(text.count(QLatin1Char('.')) >= 2 || number == 0, "fewer than three parts give 0");
    return 0;
}
