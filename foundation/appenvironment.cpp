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

QString configFileName()
{
    return QFileInfo(g_configFile).fileName();
}

// The switch a value of config.ini gives, none for junk. The file holds
// "true" or "false" as Qt writes them; yes/no and 1/0 (any case) are read
// too, and an empty value is off, as it always was.
std::optional<bool> switchOf(const QVariant &value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool(); // written by this process: Qt keeps the value it was given
    if (value.type() != QVariant::String)
        return std::nullopt; // a list, or nothing
    const QString text = value.toString();
    return text.trimmed().isEmpty() ? std::optional<bool>(false) : switchValue(text);
}

// A switch of group Setting, which settings has entered. Junk is taken for
// the default, not for true, with a debug line naming the key.
bool readSwitch(const QSettings &settings, const char *key, bool defaultValue)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (!value.isValid())
        return defaultValue;
    if (const std::optional<bool> on = switchOf(value))
        return *on;
    // The value itself is left out, as for deploy.ini.
    qDebug().noquote() << QStringLiteral("%1: %2 is not valid; the default \"%3\" is used")
                              .arg(configFileName(), QLatin1String(key),
                                   defaultValue ? QStringLiteral("true") : QStringLiteral("false"));
    return defaultValue;
}

// Whether the file has lines that are no settings (Qt's format error, which
// only the first reading of a file in a process reports).
bool initConfigFile(const QString &appDir)
{
    g_configFile = appDir + QStringLiteral("config.ini");
    QSettings settings(g_configFile, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError) {
        // Nothing is written over a file that could not be read; the read
        // defaults apply.
        qDebug().noquote() << QStringLiteral("%1: cannot be read (%2); the defaults are used")
                                  .arg(g_configFile, settingsReadError(settings));
        return false;
    }
    // Lines that are no settings are kept as the user wrote them (Qt would
    // write the file anew without them); loadSettings says what is used.
    if (settings.status() == QSettings::FormatError)
        return true;
    // A file with no section at all (missing, empty, or keys outside any
    // section) gets the first-start values; any section, even a foreign one,
    // means the user's file is left alone.
    if (!settings.childGroups().isEmpty())
        return false;
    settings.beginGroup(QLatin1String(kSettingGroup));
    settings.setValue(QLatin1String(kKeyAutoLogin), true);
    settings.setValue(QLatin1String(kKeyUpdateManifest), true);
    settings.setValue(QLatin1String(kKeyGiteeOnly), false);
    settings.setValue(QLatin1String(kKeySystemWebView), false);
    settings.endGroup();
    return false;
}

void loadSettings(bool formatError)
{
    QSettings settings(g_configFile, QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kSettingGroup));
    QStringList used; // for the note on a file with lines that are no settings
    const auto note = [&](const char *key, bool fromFile) {
        if (fromFile)
            used << QLatin1String(key);
    };
    const auto isSwitch = [&](const char *key) { return switchOf(settings.value(QLatin1String(key))).has_value(); };
    const auto load = [&](bool *global, const char *key, bool defaultValue) {
        *global = readSwitch(settings, key, defaultValue);
        note(key, isSwitch(key));
    };
    // AutoLogin is read where it is needed; here it is only named in the note.
    note(kKeyAutoLogin, isSwitch(kKeyAutoLogin));
    load(&g_updateManifest, kKeyUpdateManifest, true);
    load(&g_giteeOnly, kKeyGiteeOnly, false);
    load(&g_systemWebView, kKeySystemWebView, false);
    load(&g_customGitUrl, kKeyCustomGitUrl, false);
    load(&g_quitApp, kKeyQuitApp, false);
    const QString colour = settings.value(QLatin1String(kKeyHightColor),
                                          QLatin1String(kDefaultHighlightColor)).toString();
    g_highlightColor = isSheetColour(colour) ? colour : QLatin1String(kDefaultHighlightColor);
    if (g_highlightColor != colour)
        qDebug().noquote() << QStringLiteral("config.ini: %1 is not a colour \"#rrggbb\"; \"%2\" is used")
                                  .arg(QLatin1String(kKeyHightColor), g_highlightColor);
    note(kKeyHightColor, settings.contains(QLatin1String(kKeyHightColor)) && g_highlightColor == colour);
    note(kKeySuperAdminName, settings.contains(QLatin1String(kKeySuperAdminName)));
    settings.endGroup();
    if (formatError)
        qDebug().noquote() << formatErrorNote(g_configFile, used, QStringLiteral("the defaults"));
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
    // this user may reach: one of the user's from an earlier version, made
    // with the umask, is made private here. One that is refused stays as it
    // is; updates then fail (Update refuses it too, and the update dialog
    // says why), the rest of the program is not affected.
    const PrivateFolder temp(dir + QLatin1String(kTempDirName));
    if (!temp.isValid())
        qDebug().noquote() << QStringLiteral("temp folder refused: %1").arg(temp.errorString());

    setInstallationPaths(dir);

    const bool formatError = initConfigFile(dir);
    loadDeployment(dir + QLatin1String(kDeploymentFileName));
    loadSettings(formatError);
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

bool readSwitchSetting(const char *key, bool defaultValue)
{
    QSettings settings(g_configFile, QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kSettingGroup));
    return readSwitch(settings, key, defaultValue);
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
