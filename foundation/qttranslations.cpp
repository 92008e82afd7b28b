/*
 * Loads Qt's zh_CN catalogue from Qt's translations folder into a translator owned by the
 * application object and installs it.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
constexpr char kQtCatalogue[] = "qt";
} // namespace

bool installQtTranslations()
{
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // Parented to the application, so an installed translator lives as long as the application
    // does; on failure it is deleted at once.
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
