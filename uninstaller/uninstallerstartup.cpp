#include "uninstallerstartup.h"

#include "platform.h"

#include <QFont>
#include <QTextCodec>

void prepareUninstallerApplication()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF8"));
    // The form's style sheet names the Windows interface font.
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), Platform::interfaceFontFallbacks());
}
