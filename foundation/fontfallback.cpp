#include "fontfallback.h"

#include "appenvironment.h"

#include <QFont>
#include <QStringList>

void installFontFallbacks()
{
    QFont::insertSubstitutions(g_appFontFamily,
                               {QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Droid Sans Fallback")});
}
