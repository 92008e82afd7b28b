/*
 * Builds the random pairing code and the plugin's login and check addresses the WeChat window
 * shows and polls, and reads each poll body into a Reply. The only state is the system random
 * source used for the code.
 */
#include "wechatpoll.h"

#include "deployment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace WeChatPoll {

namespace {
constexpr char kActionPath[] = "/source/plugin/onexin_oauthlogin/open/wechat/?action=";
constexpr char kUserSuffix[] = "(微信扫码)";

// Hands https, the host and the plugin path with action and code to hostUrl; action "check" with
// code 042517 ends in ?action=check&rd=042517.
QString actionUrl(const QString &forumHost, const char *action, const QString &code)
{
    return hostUrl(QStringLiteral("https"), forumHost,
                   QLatin1String(kActionPath) + QLatin1String(action) + QStringLiteral("&rd=") + code);
}
} // namespace

QString makePairingCode()
{
    QString code;
    code.reserve(kCodeLength);
    for (int i = 0; i < kCodeLength; ++i)
        code += QLatin1Char(char('0' + QRandomGenerator::system()->bounded(10)));
    return code;
}

QString loginUrl(const QString &forumHost, const QString &code)
{
    return actionUrl(forumHost, "login", code);
}

QString checkUrl(const QString &forumHost, const QString &code)
{
    return actionUrl(forumHost, "check", code);
}

Reply parseReply(const QByteArray &body)
{
    Reply reply;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return reply;
    reply.parsed = true;
    const QJsonObject object = document.object(); // empty for an array
    const int status = object.value(QLatin1String("status")).toInt(0);
    bool isNumber = false;
    // A uid that is not a JSON string reads as an empty string, so isNumber stays false.
    const qulonglong uid = object.value(QLatin1String("uid")).toString().toULongLong(&isNumber);
    // Waiting status, a non-numeric uid or uid 0 each mean not signed in yet;
    // {"status":200,"uid":"0"} keeps polling.
    if (status == kWaitingStatus || !isNumber || uid == 0)
        return reply;
    reply.signedIn = true;
    reply.userName = object.value(QLatin1String("username")).toString();
    return reply;
}

QString userText(const QString &userName)
{
    return userName + QString::fromUtf8(kUserSuffix);
}

} // namespace WeChatPoll
