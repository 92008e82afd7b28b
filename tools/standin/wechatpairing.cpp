/*
 * Keeps a pairing state for each code the OAuth plugin's login page, the client's poll and the
 * confirm route are asked about. Every route reads the code from the "rd" query item, checks it,
 * and then goes through pairing(). pairing() creates the record the first time a code is seen,
 * evicts the oldest code beyond kMaxCodes and, when a delay is set, schedules confirmation for the
 * first user in the list. A code is confirmed by that timer or by the confirm route, whichever
 * runs first.
 */
#include "wechatpairing.h"

#include "routetable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

// The value is fully decoded, so percent-encoded letters and digits pass. A missing rd gives an
// empty string, which isValidCode rejects.
QString codeOf(const HttpRequest &request)
{
    return request.query().queryItemValue(QStringLiteral("rd"), QUrl::FullyDecoded);
}

} // namespace

WechatPairing::WechatPairing(const UserList &users, int confirmAfterMs, QObject *parent)
    : QObject(parent)
    , m_users(users)
    , m_confirmAfterMs(confirmAfterMs)
{
}

void WechatPairing::addRoutes(RouteTable &routes)
{
    const QString path = QString::fromLatin1(kPath);
    // The two handlers share one path and are told apart by the action query item. They capture
    // this, so the object must outlive the routes.
    routes.add("GET", path, {{"action", "login"}}, [this](const HttpRequest &request) { return loginPage(request); });
    routes.add("GET", path, {{"action", "check"}}, [this](const HttpRequest &request) { return check(request); });
    routes.add("GET", QString::fromLatin1(kConfirmPath), [this](const HttpRequest &request) { return confirm(request); });
}

bool WechatPairing::isValidCode(const QString &code)
{
    // Only ASCII letters and digits pass, so the code is placed in the HTML page and the confirm
    // URL without escaping.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    return pattern.match(code).hasMatch();
}

WechatPairing::Pairing &WechatPairing::pairing(const QString &code)
{
    auto found = m_pairings.find(code);
    if (found != m_pairings.end())
        return *found;
    // Eviction happens only when a new code arrives and goes by first sight, not by last use: with
    // 1024 codes held, the 1025th removes the one seen earliest.
    if (m_order.size() >= kMaxCodes)
        m_pairings.remove(m_order.takeFirst());
    m_order.append(code);
    // The user is copied now, so the timer confirms for whoever was first when the code was first
    // seen. With no users or a negative delay, nothing is scheduled.
    const UserList::User *first = m_users.first();
    if (m_confirmAfterMs >= 0 && first) {
        const UserList::User user = *first;
        QTimer::singleShot(m_confirmAfterMs, this, [this, code, user] {
            // The code is looked up again because it may have been evicted or confirmed before the
            // timer fires. A code that was evicted and then seen again is found here and confirmed
            // by the old timer.
            auto entry = m_pairings.find(code);
            if (entry != m_pairings.end() && !entry->confirmed)
                *entry = Pairing{true, user.uid, user.name};
        });
    }
    // operator[] inserts a default, unconfirmed record for a new code.
    return m_pairings[code];
}

HttpResponse WechatPairing::loginPage(const HttpRequest &request)
{
    const QString code = codeOf(request);
    if (!isValidCode(code))
        return HttpResponse::error(400);
    // Showing the page is enough to register the code and start its timer.
    const bool confirmed = pairing(code).confirmed;
    const QString confirmUrl = QString::fromLatin1(kConfirmPath) + QStringLiteral("?rd=") + code;
    const QString text = confirmed
        ? QStringLiteral("<p>已确认登录。</p>")
        : QStringLiteral("<p>二维码 %1 等待扫描。请在手机微信中确认登录。</p>\n"
                         "<p><a id=\"confirm\" href=\"%2\">确认登录</a></p>")
              .arg(code, confirmUrl);
    return HttpResponse::html(QStringLiteral("微信扫码登录"), QStringLiteral("<h1>微信扫码登录</h1>\n") + text);
}

HttpResponse WechatPairing::check(const HttpRequest &request)
{
    const QString code = codeOf(request);
    if (!isValidCode(code))
        return HttpResponse::error(400);
    const Pairing &state = pairing(code);
    // The status inside the JSON is 200 once the code is confirmed and 400 while it is waiting.
    QJsonObject reply{{QStringLiteral("status"), state.confirmed ? 200 : 400}};
    if (state.confirmed) {
        // The plugin sends the uid as a string.
        reply.insert(QStringLiteral("uid"), state.uid);
        reply.insert(QStringLiteral("username"), state.name);
    }
    return HttpResponse::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

HttpResponse WechatPairing::confirm(const HttpRequest &request)
{
    const QString code = codeOf(request);
    if (!isValidCode(code))
        return HttpResponse::error(400);
    const QUrlQuery query = request.query();
    // With a user item, the name must match exactly; without one, the first user is taken. An
    // unknown name or an empty list gives 404.
    const UserList::User *user = query.hasQueryItem(QStringLiteral("user"))
        ? m_users.find(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded))
        : m_users.first();
    if (!user)
        return HttpResponse::plainText(404, "unknown user\n");
    // This creates the record if needed and overwrites any earlier confirmation, so a second
    // confirm naming another user replaces the uid.
    pairing(code) = Pairing{true, user->uid, user->name};
    return HttpResponse::plainText(200, "confirmed");
}
