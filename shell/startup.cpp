#include "startup.h"

#include "appenvironment.h"
#include "fontfallback.h"
#include "programversion.h"
#include "resourcepixmap.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace {
constexpr char kQtCatalogue[] = "qt";
} // namespace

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

bool installQtTranslations()
{
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QLatin1String(kQtCatalogue),
                          QStringLiteral("_"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        qDebug().noquote() << "Qt's Chinese translations not found in" << folder;
        delete translator;
        return false;
    }
    return true;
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
