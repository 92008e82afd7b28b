/*
 * Starts the uninstaller: prepares the application, shows the uninstall window and runs the event
 * loop.
 */
#include "uninstallerstartup.h"
#include "uninstallwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareUninstallerApplication();

    UninstallWindow window;
    window.show();
    return app.exec();
}
