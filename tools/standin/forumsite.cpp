/*
 * Serves a forum's login endpoint, its registration page and, for each entry of kOauthProviders,
 * an authorization page and its submission. addRoutes registers handlers that capture this, so the
 * ForumSite must outlive the RouteTable's use of them. signIn picks its reply by m_replies and
 * then by the user list; replies are XML whose CDATA holds a script calling succeedhandle_ls or
 * errorhandle_ls. oauthSubmit answers with a page and a cookie carrying the name as JSON.
 */
#include "forumsite.h"

#include "formdata.h"
#include "routetable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QByteArray kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

struct OauthProvider
{
    const char *id;      // the path segment
    const char *display; // shown on the pages
};
const OauthProvider kOauthProviders[] = {{"qq", "QQ"}, {"github", "GitHub"}};

// The address the forum names in its success reply: the host the client
// asked for, when it looks like a host, else loopback.
QString forumUrl(const HttpRequest &request)
{
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$"));
    const QString host = QString::fromLatin1(request.header("Host"));
    return QStringLiteral("https://%1/").arg(hostPattern.match(host).hasMatch() ? host : QStringLiteral("127.0.0.1"));
}

} // namespace

// The text of every credential refusal from signIn.
const QString ForumSite::kRefusalMessage = QStringLiteral("登录失败，用户名或密码错误");

ForumSite::ForumSite(const UserList &users, LoginReplies replies)
    : m_users(users)
    , m_replies(replies)
{
}

void ForumSite::addRoutes(RouteTable &routes) const
{
    const QString loginPath = QString::fromLatin1(kLoginPath);
    routes.add("POST", loginPath, {{"mod", "logging"}, {"action", "login"}},
               [this](const HttpRequest &request) { return signIn(request); });
    routes.add("GET", loginPath, {{"mod", "astrelbbsregister"}},
               [this](const HttpRequest &) { return registrationPage(); });
    for (const OauthProvider &provider : kOauthProviders) {
        // Each provider gets the prefix, its id and "/", shared by its GET and POST; display and
        // path are captured by value, as these locals end with the loop pass.
        const QString path = QString::fromLatin1(kOauthPathPrefix) + QLatin1String(provider.id) + QLatin1Char('/');
        const QString display = QString::fromLatin1(provider.display);
        routes.add("GET", path, [this, display, path](const HttpRequest &) { return oauthStartPage(display, path); });
        routes.add("POST", path, [this, display, path](const HttpRequest &request) {
            return oauthSubmit(display, path, request);
        });
    }
}

HttpResponse ForumSite::signIn(const HttpRequest &request) const
{
    QByteArray reply;
    // CdataOnly ignores the body and answers every sign-in with an empty CDATA root.
    if (m_replies == LoginReplies::CdataOnly) {
        reply = cdataOnlyReply();
    } else {
        // An unknown user and a wrong password get the same refusal; the password field must equal
        // the stored passwordMd5 exactly.
        const UserList::User *user = m_users.find(FormData::value(request.body, QStringLiteral("username")));
        const QString password = FormData::value(request.body, QStringLiteral("password"));
        if (user && password == user->passwordMd5)
            reply = successReply(*user, forumUrl(request));
        else
            reply = refusalReply(kRefusalMessage);
    }
    // Status 200 in every case: the outcome is only in the body.
    return HttpResponse::withBody(200, "text/xml; charset=utf-8", reply);
}

QByteArray ForumSite::successReply(const UserList::User &user, const QString &forumUrl)
{
    // The welcome text carries the display name in a font element followed
    // by the quoted uid, as the forum's own reply does.
    const QString welcome = QStringLiteral("欢迎您回来，<font color=\"#0099FF\">%1</font>,uid:'%2'，现在将转入登录前页面")
                                .arg(user.displayName, user.uid);
    // The multi-argument arg fills %1 to %4 in one pass, so a name containing "%2" is not
    // substituted again.
    const QString script =
        QStringLiteral("<script type=\"text/javascript\" reload=\"1\">if(typeof succeedhandle_ls=='function') "
                       "{succeedhandle_ls('%1', '%2', {'username':'%3','usergroup':'注册会员','uid':'%4',"
                       "'groupid':'10','syn':'0'});}hideWindow('ls');</script>")
            .arg(forumUrl, welcome, user.name, user.uid);
    return kXmlDeclaration + "<root><![CDATA[" + script.toUtf8() + "]]></root>";
}

QByteArray ForumSite::refusalReply(const QString &message)
{
    // One arg fills both %1: the message appears as text before the script and as the argument of
    // errorhandle_ls.
    const QString text = QStringLiteral("%1<script type=\"text/javascript\" reload=\"1\">if(typeof errorhandle_ls=='function') "
                                        "{errorhandle_ls('%1', {});}</script>")
                             .arg(message);
    return kXmlDeclaration + "<root><![CDATA[" + text.toUtf8() + "]]></root>";
}

QByteArray ForumSite::cdataOnlyReply()
{
    return kXmlDeclaration + "<root><![CDATA[]]></root>";
}

HttpResponse ForumSite::registrationPage() const
{
    return HttpResponse::html(
        QStringLiteral("注册 - Astrel论坛"),
        QStringLiteral("<h1>注册 Astrel论坛 账号</h1>\n"
                       "<form method=\"post\" action=\"/member.php?mod=astrelbbsregister\">\n"
                       "<p><label>用户名 <input type=\"text\" name=\"username\"></label></p>\n"
                       "<p><label>密码 <input type=\"password\" name=\"password\"></label></p>\n"
                       "<p><label>确认密码 <input type=\"password\" name=\"password2\"></label></p>\n"
                       "<p><label>Email <input type=\"email\" name=\"email\"></label></p>\n"
                       "<p><button type=\"submit\">提交</button></p>\n"
                       "</form>"));
}

QString ForumSite::oauthForm(const QString &path, const QString &name, const QString &note)
{
    // note goes in as markup (the caller's error paragraph), while path and name are HTML-escaped.
    return QStringLiteral("%1<form method=\"post\" action=\"%2\">\n"
                          "<p><label>用户名 <input type=\"text\" id=\"username\" name=\"username\" value=\"%3\"></label></p>\n"
                          "<p><button type=\"submit\" id=\"authorize\">授权并登录</button></p>\n"
                          "</form>")
        .arg(note, path.toHtmlEscaped(), name.toHtmlEscaped());
}

HttpResponse ForumSite::oauthStartPage(const QString &provider, const QString &path) const
{
    // The name field starts with the first user's name, or empty when the list has none.
    const UserList::User *first = m_users.first();
    return HttpResponse::html(QStringLiteral("%1 账号登录").arg(provider),
                              QStringLiteral("<h1>使用 %1 账号登录 Astrel论坛</h1>\n").arg(provider)
                                  + oauthForm(path, first ? first->name : QString(), QString()));
}

HttpResponse ForumSite::oauthSubmit(const QString &provider, const QString &path, const HttpRequest &request) const
{
    const QString name = FormData::value(request.body, QStringLiteral("username"));
    // An empty name redraws the form with an error note and sets no cookie.
    if (name.isEmpty()) {
        return HttpResponse::html(QStringLiteral("%1 账号登录").arg(provider),
                                  oauthForm(path, QString(), QStringLiteral("<p class=\"error\">请输入用户名</p>\n")));
    }
    // Name "ab" gives {"username":"ab"}, which the cookie carries percent-encoded as
    // %7B%22username%22%3A%22ab%22%7D.
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("username"), name}}).toJson(QJsonDocument::Compact);
    HttpResponse response = HttpResponse::html(
        QStringLiteral("登录成功"),
        QStringLiteral("<h1>登录成功</h1>\n<p>已通过 %1 以 %2 的身份登录，正在返回客户端。</p>")
            .arg(provider, name.toHtmlEscaped()));
    // Host-only (no Domain) and for the whole site, as the plugin sets it.
    response.addHeader("Set-Cookie", QByteArray(kCookiePrefix) + kOauthCookieSuffix + '='
                                         + QUrl::toPercentEncoding(QString::fromUtf8(json)) + "; Path=/");
    return response;
}
