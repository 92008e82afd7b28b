#pragma once

#include "httprequest.h"
#include "httpresponse.h"
#include "userlist.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class RouteTable;

// The WeChat side of the OAuth plugin: the QR address's page ("login"), the
// client's poll ("check") and a confirm route that plays the phone confirming
// the scan. With an automatic delay, a code is confirmed for the first user
// that many milliseconds after it was first asked about. At most kMaxCodes
// codes are remembered; the oldest is forgotten first.
class WechatPairing : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kPath = "/source/plugin/onexin_oauthlogin/open/wechat/";
    static constexpr const char *kConfirmPath = "/standin/wechat/confirm";
    static constexpr int kMaxCodes = 1024;

    // confirmAfterMs < 0: codes are confirmed only through the confirm route.
    WechatPairing(const UserList &users, int confirmAfterMs, QObject *parent = nullptr);

    void addRoutes(RouteTable &routes);

    HttpResponse loginPage(const HttpRequest &request);
    HttpResponse check(const HttpRequest &request);
    HttpResponse confirm(const HttpRequest &request);

    // A code the client may send: 1 to 32 letters or digits.
    static bool isValidCode(const QString &code);

private:
    struct Pairing
    {
        bool confirmed = false;
        QString uid;
        QString name;
    };
    // The code's record, made (and its automatic confirmation started) on
    // first sight.
    Pairing &pairing(const QString &code);

    const UserList &m_users;
    int m_confirmAfterMs;
    QHash<QString, Pairing> m_pairings;
    QStringList m_order; // codes, oldest first
};
