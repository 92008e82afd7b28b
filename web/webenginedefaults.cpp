#include "webenginedefaults.h"

#include <QLocale>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
bool s_applied = false;
} // namespace

QWebEngineProfile *WebEngineDefaults::profile()
{
    if (s_applied)
        return QWebEngineProfile::defaultProfile();
    s_applied = true;
    // The engine takes its language (its error pages, the pages'
    // navigator.language and Accept-Language) from the default locale when
    // it starts, on the profile's first use just below; the program speaks
    // Chinese whatever the desktop's language.
    QLocale::setDefault(QLocale(kLanguage, kCountry));
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, true);
    profile->setUseForGlobalCertificateVerification(true);
    return profile;
}

bool WebEngineDefaults::isApplied()
{
    return s_applied;
}
