#pragma once

#include "httprequest.h"
#include "httpresponse.h"

#include <QString>

class RouteTable;

// The update server: the version check "/cv/Korvan" and the package
// "/up/Korvan". Files are read at each request, so a test may replace them
// while the server runs; a route whose answer was not configured is 404.
class UpdateSite
{
public:
    static constexpr const char *kProductId = "Korvan";
    static constexpr const char *kSignatureHeader = "X-Package-Signature";

    struct Settings
    {
        QString version;       // null: no JSON answer
        QString notes;
        QString cvBodyFile;    // when set, answered as it stands instead of JSON
        QString packageFile;   // null: no package
        QString packageName;   // after "filename="; default the package's file name
        QString signatureFile; // base64 text, sent trimmed in kSignatureHeader
        bool sendContentLength = true;
        qint64 cutAfter = -1;  // < 0: the whole package
        bool endlessBody = false; // filler after the package until the client hangs up
    };

    explicit UpdateSite(Settings settings);

    void addRoutes(RouteTable &routes) const;

    HttpResponse versionCheck() const;
    HttpResponse package() const;

private:
    Settings m_settings;
};
