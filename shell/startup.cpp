/*
 * Start-up steps of the main program. Attributes are set before the application object exists and
 * identity after it. An interrupted update is settled by waiting in a local event loop. The
 * single-instance id comes from the install path, and the main window is brought forward for a
 * second start or the tray.
 */
#include "startup.h"

#include "appenvironment.h"
#include "fontfallback.h"
#include "platform.h"
#include "programversion.h"
#include "qttranslations.h"
#include "resourcepixmap.h"

#include <QApplication>
#include <QIcon>
#include <QEventLoop>
#include <QWidget>

void setApplicationAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // The web engine shares GL contexts with the widgets; it must be set first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
}

void applyApplicationIdentity()
{
    QCoreApplication::setApplicationName(QLatin1String(kProductName));
    QCoreApplication::setApplicationVersion(applicationVersionText());
    installFontFallbacks();
    QFont font(g_appFontFamily, kAppFontPointSize);
    font.setHintingPreference(interfaceHinting());
    QApplication::setFont(font);
    initKorvanResources();
    // The icon path is a Qt resource path, read only after initKorvanResources() has run.
    QApplication::setWindowIcon(QIcon(resourcePixmap(kWindowIconPath)));
    installQtTranslations();
}

bool finishInterruptedUpdate(const QString &appDirPath)
{
    UpdateRecovery recovery(appDirPath);
    QEventLoop loop;
    QObject::connect(&recovery, &UpdateRecovery::finished, &loop, &QEventLoop::quit);
    recovery.start();
    // start() may finish at once and emit finished before the loop runs; without this check exec()
    // would wait for a signal that has already passed.
    if (!recovery.isFinished())
        loop.exec();
    return recovery.outcome() == UpdateRecovery::Outcome::Whole;
}

QString instanceId(const QString &appDirPath)
{
    QString id = appDirPath + QStringLiteral("/korvan");
    id.remove(QLatin1Char('/'));
    return id;
}

void activateMainWindow(QWidget *window)
{
    if (!window)
        return;
    const Qt::WindowStates old = window->windowState();
    window->setVisible(true);
    // Minimised and full-screen bits are dropped, so a minimised window returns normal or
    // maximised; WindowActive is asked for both here and by activateWindow().
    window->setWindowState((old & Qt::WindowMaximized) | Qt::WindowActive);
    window->activateWindow();
    window->raise();
}
