#include "appenvironment.h"

#include "deployment.h"
#include "platform.h"
#include "privatefolder.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTextCodec>

static void initResourcesOutsideNamespace()
{
    Q_INIT_RESOURCE(resources);
}

void initKorvanResources()
{
    static const bool done = (initResourcesOutsideNamespace(), true);
    Q_UNUSED(done);
}

namespace {

constexpr char kStyleSheetPath[] = ":/resources/css/%1.css";
constexpr char kStyleSheetName[] = "default";

void initConfigFile(const QString &appDir)
{
    g_configFile = appDir + QStringLiteral("config.ini");
    QSettings settings(g_configFile, QSettings::IniFormat);
    const QString readError = settingsReadError(settings);
    if (!readError.isEmpty()) {
        // Nothing is written over a file that could not be read; the read
        // defaults apply.
        qDebug().noquote() << QStringLiteral("%1: cannot be read (%2); the defaults are used").arg(g_configFile, readError);
        return;
    }
    // A file with no section at all (missing, empty, or keys outside any
    // section) gets the first-start values; any section, even a foreign one,
    // means the user's file is left alone.
    if (!settings.childGroups().isEmpty())
        return;
    settings.beginGroup(QLatin1String(kSettingGroup));
    settings.setValue(QLatin1String(kKeyAutoLogin), true);
    settings.setValue(QLatin1String(kKeyUpdateManifest), true);
    settings.setValue(QLatin1String(kKeyGiteeOnly), false);
    settings.setValue(QLatin1String(kKeySystemWebView), false);
    settings.endGroup();
}

void loadSettings()
{
    QSettings settings(g_configFile, QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kSettingGroup));
    g_updateManifest = settings.value(QLatin1String(kKeyUpdateManifest), true).toBool();
    g_giteeOnly = settings.value(QLatin1String(kKeyGiteeOnly), false).toBool();
    g_systemWebView = settings.value(QLatin1String(kKeySystemWebView), false).toBool();
    g_customGitUrl = settings.value(QLatin1String(kKeyCustomGitUrl), false).toBool();
    g_quitApp = settings.value(QLatin1String(kKeyQuitApp), false).toBool();
    const QString colour = settings.value(QLatin1String(kKeyHightColor),
                                          QLatin1String(kDefaultHighlightColor)).toString();
    g_highlightColor = isSheetColour(colour) ? colour : QLatin1String(kDefaultHighlightColor);
    if (g_highlightColor != colour)
        qDebug().noquote() << QStringLiteral("config.ini: %1 is not a colour \"#rrggbb\"; \"%2\" is used")
                                  .arg(QLatin1String(kKeyHightColor), g_highlightColor);
    settings.endGroup();
}

} // namespace

bool isSheetColour(const QString &colour)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern.match(colour).hasMatch();
}

void initAppEnvironment()
{
    initAppEnvironment(Platform::executableDirPath());
}

void initAppEnvironment(const QString &appDir)
{
    initKorvanResources();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));

    const QString dir = Platform::withTrailingSlash(QDir::fromNativeSeparators(appDir));
    // The update package and the updater's work go into temp/, which only
    // this user may reach. One that is refused stays as it is; updates then
    // fail (Update refuses it too), the rest of the program is not affected.
    const PrivateFolder temp(dir + QLatin1String(kTempDirName));
    if (!temp.isValid())
        qDebug().noquote() << QStringLiteral("temp folder refused: %1").arg(temp.errorString());

    setInstallationPaths(dir);

    initConfigFile(dir);
    loadDeployment(dir + QLatin1String(kDeploymentFileName));
    loadSettings();
    applyStyleSheet();
}

QVariant readSetting(const QString &group, const QString &key, const QVariant &defaultValue)
{
    QSettings settings(g_configFile, QSettings::IniFormat);
    settings.beginGroup(group);
    const QVariant value = settings.value(key, defaultValue);
    settings.endGroup();
    return value;
}

void writeSetting(const QString &group, const QString &key, const QVariant &value)
{
    QSettings settings(g_configFile, QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
}

void applyStyleSheet()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    initKorvanResources();
    QFile file(QString::fromLatin1(kStyleSheetPath).arg(QLatin1String(kStyleSheetName)));
    if (!file.open(QIODevice::ReadOnly))
        return; // keep whatever sheet is applied
    QString sheet = QString::fromUtf8(file.readAll());
    const QString accent = isSheetColour(g_highlightColor) ? g_highlightColor
                                                           : QLatin1String(kDefaultHighlightColor);
    sheet.replace(QLatin1String(kDefaultHighlightColor), accent);
    app->setStyleSheet(sheet);
}
