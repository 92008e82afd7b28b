// Runs the main window as the program does, asks for one project download
// and quits through the close button (with QuitApp set) as soon as the
// download has reached git, which the test's git hook marks by creating the
// file named in KORVAN_QUIT_WHEN. Arguments: the installation directory and
// the download task key. The exit status is the event loop's.
#include "appenvironment.h"
#include "keeploaded.h"
#include "mainwindow.h"
#include "startup.h"
#include "webbrowser.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    korvanKeepTestLibraryLoaded();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    applyApplicationIdentity();
    initAppEnvironment(arguments.at(1));
    WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
    g_updateManifest = false;
    g_quitApp = true;

    int status = 0;
    {
        MainWindow window;
        window.resize(kMainWindowWidth, kMainWindowHeight);
        window.show();
        QMetaObject::invokeMethod(&window, "SltDownloadResources", Qt::QueuedConnection,
                                  Q_ARG(QStringList, QStringList{arguments.at(2)}));
        const QString reached = qEnvironmentVariable("KORVAN_QUIT_WHEN");
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            if (!QFileInfo::exists(reached))
                return;
            poll.stop();
            std::puts("quitting while git runs");
            std::fflush(stdout);
            QMetaObject::invokeMethod(&window, "closeApp");
        });
        poll.start(20);
        status = app.exec();
    }
    return status;
}
