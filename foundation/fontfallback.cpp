#include "fontfallback.h"

#include "appenvironment.h"
#include "platform.h"

#include <QFont>
#include <QStringList>

void installFontFallbacks()
{
    QFont::insertSubstitutions(g_appFontFamily, Platform::interfaceFontFallbacks());
}
