/*
 * Turns a request into an answer in stages. Hang and endless prefixes are checked first and skip
 * routing. Otherwise the routes are tried in the order they were added, then the fallback, then a
 * 404. The result is padded or gzip-encoded and last tagged with a spoil. Prefixes compare bytes
 * of the raw target; route matching uses the decoded path and query.
 */
#include "routetable.h"

#include "gzipbody.h"

#include <algorithm>

namespace {

bool startsWithAny(const QByteArray &target, const QList<QByteArray> &prefixes)
{
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&target](const QByteArray &prefix) { return target.startsWith(prefix); });
}

} // namespace

void RouteTable::add(const QByteArray &method, const QString &path, const QueryItems &query, Handler handler)
{
    m_routes.append({method, path, query, std::move(handler)});
}

// Extra query items in the request are ignored, and each route item is compared with the fully
// decoded value, so "a%20b" matches a route asking for "a b".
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
    if (startsWithAny(request.target, m_hangPrefixes))
        return HttpResponse::unanswered();
    if (startsWithAny(request.target, m_endlessPrefixes)) {
        HttpResponse filler = HttpResponse::withBody(200, "text/plain; charset=utf-8", QByteArray());
        filler.endless = true;
        return filler;
    }
    HttpResponse response = spoiled(request, answer(request));
    // When several spoil prefixes match, the last one added wins, since each match overwrites the
    // one before.
    for (const auto &spoil : m_spoils) {
        if (request.target.startsWith(spoil.first))
            response.spoil = spoil.second;
    }
    return response;
}

HttpResponse RouteTable::spoiled(const HttpRequest &request, HttpResponse response) const
{
    qint64 blanks = 0;
    // Every matching padding prefix adds up: with "/a" giving 10 and "/ab" giving 5, the target
    // "/abc" gets 15 blanks, then capped at kMaxPadding.
    for (const auto &padding : m_paddings) {
        if (request.target.startsWith(padding.first))
            blanks += padding.second;
    }
    blanks = qMin(blanks, kMaxPadding);
    if (startsWithAny(request.target, m_gzipPrefixes)) {
        const QByteArray encoded = gzipBody(response.body, blanks);
        // A failed encoding turns the whole answer into a 500 instead of sending it unencoded.
        if (encoded.isEmpty())
            return HttpResponse::error(500);
        response.body = encoded;
        response.addHeader("Content-Encoding", "gzip");
    } else if (blanks > 0) {
        response.body.append(QByteArray(int(blanks), ' '));
    }
    return response;
}

HttpResponse RouteTable::answer(const HttpRequest &request) const
{
    for (const Route &route : m_routes) {
        if (matches(route, request))
            return route.handler(request);
    }
    if (m_fallback)
        return m_fallback(request);
    return HttpResponse::error(404);
}
