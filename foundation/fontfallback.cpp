/*
 * Registers the platform's fallback families as Qt substitutions for the interface font, and picks
 * glyph hinting per platform.
 */
#include "fontfallback.h"

#include "appenvironment.h"
#include "platform.h"

#include <QStringList>

void installFontFallbacks()
{
    QFont::insertSubstitutions(g_appFontFamily, Platform::interfaceFontFallbacks());
}

QFont::HintingPreference interfaceHinting()
{
#ifdef Q_OS_WIN
    return QFont::PreferDefaultHinting;
#else
    return QFont::PreferNoHinting;
#endif
}
