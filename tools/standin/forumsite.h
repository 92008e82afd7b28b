#pragma once

#include "httprequest.h"
#include "httpresponse.h"
#include "userlist.h"

class RouteTable;

// The forum's own pages that the client relies on: the AJAX sign-in with its
// XML/CDATA replies (as a Discuz forum sends them), the registration page and
// the QQ and GitHub start pages of the OAuth plugin, whose form stands in for
// the round trip through QQ or GitHub and ends by setting the plugin's
// "oauth_clientapp" cookie.
class ForumSite
{
public:
    enum class LoginReplies {
        Normal,    // success or refusal by the users file
        CdataOnly, // every sign-in gets an empty CDATA envelope, neither marker
    };

    static constexpr const char *kLoginPath = "/member.php";
    static constexpr const char *kOauthPathPrefix = "/source/plugin/onexin_oauthlogin/open/";
    // The forum's cookie prefix; the plugin's cookie is kCookiePrefix + "_oauth_clientapp".
    static constexpr const char *kCookiePrefix = "Ax9k_2132";
    static constexpr const char *kOauthCookieSuffix = "_oauth_clientapp";
    // The forum's refusal for a wrong password and an unknown user alike, so a
    // refusal does not tell which names exist.
    static const QString kRefusalMessage;

    ForumSite(const UserList &users, LoginReplies replies);

    void addRoutes(RouteTable &routes) const;

    HttpResponse signIn(const HttpRequest &request) const;
    HttpResponse registrationPage() const;
    HttpResponse oauthStartPage(const QString &provider, const QString &path) const;
    HttpResponse oauthSubmit(const QString &provider, const QString &path, const HttpRequest &request) const;

    static QByteArray successReply(const UserList::User &user, const QString &forumUrl);
    static QByteArray refusalReply(const QString &message);
    static QByteArray cdataOnlyReply();

private:
    static QString oauthForm(const QString &path, const QString &name, const QString &note);

    const UserList &m_users;
    LoginReplies m_replies;
};
