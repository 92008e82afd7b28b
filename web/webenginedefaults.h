#pragma once

#include <QLocale>

class QWebEngineProfile;

// The web engine's settings for the whole program: plug-ins and DNS prefetch
// on, the default profile used for the certificate checks of the engine's own
// network requests, and Chinese (zh-CN) as its language, set as the default
// locale before it starts.
//
// The engine (its helper processes, about 90 MB) starts the first time its
// default profile or settings are touched, so nothing reaches them at start-up:
// every page and every use of the profile goes through profile(), which
// applies the settings once, on the first call, before anything else sees the
// profile. GUI thread only.
class WebEngineDefaults
{
public:
    // The engine's default profile, with the settings applied. The first call
    // in the process starts the engine.
    static QWebEngineProfile *profile();
    // Whether profile() has run, that is whether the engine was started here.
    static bool isApplied();

    static constexpr QLocale::Language kLanguage = QLocale::Chinese;
    static constexpr QLocale::Country kCountry = QLocale::China;
};
