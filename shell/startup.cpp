#include "startup.h"

#include "appenvironment.h"
#include "fontfallback.h"
#include "installationlayout.h"
#include "platform.h"
#include "programversion.h"
#include "qttranslations.h"
#include "resourcepixmap.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QProcess>
#include <QWidget>

#include <algorithm>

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
    QApplication::setWindowIcon(QIcon(resourcePixmap(kWindowIconPath)));
    installQtTranslations();
}

bool finishInterruptedUpdate(const QString &appDirPath)
{
    const QString dir = Platform::withTrailingSlash(appDirPath);
    const QStringList names = QDir(dir + QLatin1String(kTempDirName))
                                  .entryList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    if (std::none_of(names.cbegin(), names.cend(), isStagingFolderName))
        return false;

    const QString updater = dir + Platform::executableName(QLatin1String(Platform::kUpdaterProgram));
    qDebug().noquote() << "an update was cut off; finishing or rolling it back with" << updater;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setWorkingDirectory(dir);
    process.start(updater, {QLatin1String(kUpdaterRecoverOption)});
    if (!process.waitForStarted()) {
        qDebug().noquote() << "cannot start" << updater << ":" << process.errorString();
        return false;
    }
    if (!process.waitForFinished(kRecoveryTimeoutMs)) {
        qDebug().noquote() << updater << "did not end in time; the next start takes the update up again";
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit;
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
    window->setWindowState((old & Qt::WindowMaximized) | Qt::WindowActive);
    window->activateWindow();
    window->raise();
}
