#pragma once

#include <QByteArray>
#include <QString>

// The WeChat sign-in through the forum's OAuth plugin: the pairing code, the
// addresses of the QR code and of the poll, and the poll reply's rules. No
// widgets, no network.
namespace WeChatPoll {

inline constexpr int kCodeLength = 6;
// The plugin answers this status while the code waits to be scanned.
inline constexpr int kWaitingStatus = 400;
// A poll reply is a JSON object of three short values; one that grows past
// this is cut off and counts as a reply that is not JSON.
inline constexpr qint64 kReplyLimit = 16 * 1024;

// Six decimal digits from the system's secure random source: a code derived
// from the clock could be guessed by anyone polling the same address, who
// would then be signed in by the user's scan.
QString makePairingCode();

// https://HOST/source/plugin/onexin_oauthlogin/open/wechat/?action=login&rd=CODE
// (the address the QR code holds; HOST may carry a port).
QString loginUrl(const QString &forumHost, const QString &code);
// The same with action=check: the poll.
QString checkUrl(const QString &forumHost, const QString &code);

struct Reply
{
    bool parsed = false;   // the body is JSON; otherwise polling stops
    bool signedIn = false; // status is not 400 and uid is a non-zero number
    QString userName;      // "username" as a string, when signedIn
};

// status: "status" when it is a JSON number holding an integer, else 0.
// uid: "uid" when it is a JSON string, read as an unsigned decimal number,
// else 0 (a JSON number does not count).
Reply parseReply(const QByteArray &body);

// "NAME(微信扫码)", the text the badge shows.
QString userText(const QString &userName);

} // namespace WeChatPoll
