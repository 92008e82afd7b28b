#include "routetable.h"

void RouteTable::add(const QByteArray &method, const QString &path, const QueryItems &query, Handler handler)
{
    m_routes.append({method, path, query, std::move(handler)});
}

bool RouteTable::matches(const Route &route, const HttpRequest &request)
{
    if (route.method != request.method || route.path != request.path())
        return false;
    const QUrlQuery query = request.query();
    for (const auto &item : route.query) {
        if (!query.hasQueryItem(item.first) || query.queryItemValue(item.first, QUrl::FullyDecoded) != item.second)
            return false;
    }
    return true;
}

HttpResponse RouteTable::dispatch(const HttpRequest &request) const
{
    for (const QByteArray &prefix : m_hangPrefixes) {
        if (request.target.startsWith(prefix))
            return HttpResponse::unanswered();
    }
    for (const Route &route : m_routes) {
        if (matches(route, request))
            return route.handler(request);
    }
    if (m_fallback)
        return m_fallback(request);
    return HttpResponse::error(404);
}
