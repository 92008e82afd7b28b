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
// there is none).
//
// Answers spoiled on purpose, for the tests of a client that must not trust
// them, are chosen by the start of the request's target (as sent, still
// percent-encoded): a target with a hang prefix is never answered; one with
// an endless prefix gets filler without end instead of its answer; the
// answer to one with a padding prefix gets that many blanks after its body
// (harmless after JSON and in the forum's replies), and the answer to one
// with a gzip prefix is sent gzip-encoded whatever the client accepts. With
// both, the blanks are inside the gzip stream: a small answer that inflates
// to as much as the padding says. A spoil prefix has the answer go out
// spoiled as HttpResponse::Spoil says.
class RouteTable
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    // The most blanks added to one answer; without gzip they are held in memory.
    static constexpr qint64 kMaxPadding = qint64(1) << 30;
    using QueryItems = QList<QPair<QString, QString>>;

    void add(const QByteArray &method, const QString &path, const QueryItems &query, Handler handler);
    void add(const QByteArray &method, const QString &path, Handler handler) { add(method, path, {}, std::move(handler)); }
    void setFallback(Handler handler) { m_fallback = std::move(handler); }
    void addHangPrefix(const QByteArray &prefix) { m_hangPrefixes.append(prefix); }
    void addEndlessPrefix(const QByteArray &prefix) { m_endlessPrefixes.append(prefix); }
    void addPadding(const QByteArray &prefix, qint64 blanks) { m_paddings.append({prefix, blanks}); }
    void addGzipPrefix(const QByteArray &prefix) { m_gzipPrefixes.append(prefix); }
    void addSpoil(const QByteArray &prefix, HttpResponse::Spoil spoil) { m_spoils.append({prefix, spoil}); }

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
    HttpResponse answer(const HttpRequest &request) const;
    HttpResponse spoiled(const HttpRequest &request, HttpResponse response) const;

    QList<Route> m_routes;
    QList<QByteArray> m_hangPrefixes;
    QList<QByteArray> m_endlessPrefixes;
    QList<QPair<QByteArray, qint64>> m_paddings;
    QList<QByteArray> m_gzipPrefixes;
    QList<QPair<QByteArray, HttpResponse::Spoil>> m_spoils;
    Handler m_fallback;
};
