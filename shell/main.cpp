#include "appenvironment.h"
#include "autostart.h"
#include "certtrust.h"
#include "mainwindow.h"
#include "platform.h"
#include "qtsingleapplication.h"
#include "recoveryatstart.h"
#include "startup.h"

#include <QNetworkProxyFactory>

int main(int argc, char *argv[])
{
    setApplicationAttributes();

    QtSingleApplication app(instanceId(Platform::executableDirPath()), argc, argv);
    if (app.isRunning()) {
        app.sendMessage(QLatin1String(kActivationMessage), kActivationTimeoutMs);
        return 0;
    }
    // With the main window hidden to the tray, closing a dialog must not end
    // the program (and a running download); it quits through its menus.
    app.setQuitOnLastWindowClosed(false);

    applyApplicationIdentity();
    initAppEnvironment();
    // Before the main window: the files of an update that was cut off come
    // whole first, with a note on screen meanwhile and a word when they did not.
    recoverUpdateAtStart(g_appDirPath);
    CertTrust::trustDeploymentAuthorities(g_appDirPath);
    refreshAutoStart();
    // Qt's requests and, once started, the web engine's use the
    // application's proxy (none) rather than the desktop's.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    // The web engine is not touched here: it starts, with its settings
    // (WebEngineDefaults), when the first page is made.

    QObject::connect(&app, &QtSingleApplication::messageReceived, &app, [](const QString &) {
        qInfo("single instance: activation requested by a second start");
    });

    int status = 0;
    {
        MainWindow window;
        // Every message from a second start runs the activation sequence on it.
        app.setActivationWindow(&window, true);
        window.resize(kMainWindowWidth, kMainWindowHeight);
        window.show();
        status = app.exec();
    }
    return status;
}
