#include "webenginedefaults.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
bool s_applied = false;
} // namespace

QWebEngineProfile *WebEngineDefaults::profile()
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    if (!s_applied) {
        s_applied = true;
        QWebEngineSettings *settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, true);
        profile->setUseForGlobalCertificateVerification(true);
    }
    return profile;
}

bool WebEngineDefaults::isApplied()
{
    return s_applied;
}
