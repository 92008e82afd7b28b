#include "platform.h"
#include "uninstallwindow.h"

#include <QApplication>
#include <QFont>
#include <QTextCodec>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF8"));
    // The form's style sheet names the Windows interface font.
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), Platform::interfaceFontFallbacks());

    UninstallWindow window;
    window.show();
    return app.exec();
}
