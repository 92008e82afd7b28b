#pragma once

#include "httprequest.h"
#include "httpresponse.h"

#include <QString>

// Files under one folder for GET requests that no route takes: the demo's
// product and help pages. A path that leaves the folder, by ".." segments or
// by links pointing outside, is refused (404, as for a missing file);
// folders are not listed, only their index.html is served.
class StaticFiles
{
public:
    // root: an existing folder; an empty root serves nothing.
    explicit StaticFiles(const QString &root);

    HttpResponse serve(const HttpRequest &request) const;
    // The file a decoded request path names inside the root, or an empty
    // string when there is none or the path would leave the root.
    QString resolve(const QString &path) const;

    static QByteArray contentType(const QString &filePath);

private:
    QString m_root; // canonical, no trailing slash
};
