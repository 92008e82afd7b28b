#pragma once

#include "httprequest.h"
#include "httpresponse.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// The one place that decides which handler answers a request. A route names
// a method, an exact decoded path and query items that must be present with
// these values (others may be there too, in any order). The first route that
// matches answers; a request that none takes goes to the fallback (404 when
// there is none). Targets that start with a hang prefix are never answered.
class RouteTable
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    using QueryItems = QList<QPair<QString, QString>>;

    void add(const QByteArray &method, const QString &path, const QueryItems &query, Handler handler);
    void add(const QByteArray &method, const QString &path, Handler handler) { add(method, path, {}, std::move(handler)); }
    void setFallback(Handler handler) { m_fallback = std::move(handler); }
    void addHangPrefix(const QByteArray &prefix) { m_hangPrefixes.append(prefix); }

    HttpResponse dispatch(const HttpRequest &request) const;

private:
    struct Route
    {
        QByteArray method;
        QString path;
        QueryItems query;
        Handler handler;
    };
    static bool matches(const Route &route, const HttpRequest &request);

    QList<Route> m_routes;
    QList<QByteArray> m_hangPrefixes;
    Handler m_fallback;
};
