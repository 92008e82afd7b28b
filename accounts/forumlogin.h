#pragma once

#include <QByteArray>
#include <QString>

// The forum's AJAX sign-in: what QtLoginDialog sends and how it reads the
// answer. No widgets, no network: the dialog does the sending.
namespace ForumLogin {

inline constexpr char kLoginPath[] = "/member.php?mod=logging&action=login";
inline constexpr char kRegisterPath[] = "/member.php?mod=astrelbbsregister";

// Shorter typed passwords are refused before anything is sent.
inline constexpr int kMinPasswordLength = 6;
// The length of a password hash; a typed password of this length is never
// stored, because it cannot be told apart from a stored hash.
inline constexpr int kHashLength = 32;
// The forum's sign-in reply is a short script in an XML envelope; a reply
// that grows past this is cut off and counts as no reply.
inline constexpr qint64 kReplyLimit = 64 * 1024;

// https://HOST/member.php?mod=logging&action=login (HOST may carry a port).
QString loginUrl(const QString &forumHost);
// http://HOST/member.php?mod=astrelbbsregister
QString registerUrl(const QString &forumHost);

// The MD5 of the password's Latin-1 bytes as 32 lower-case hex digits.
QString passwordHash(const QString &password);

// The form body: the fixed fields, "username=" with the name's UTF-8 bytes
// percent-encoded (all but ASCII letters, digits and "-._~", upper-case hex),
// then "&password=" and the hash unchanged. Pure ASCII, so its length is the
// Content-Length.
QByteArray loginBody(const QString &userName, const QString &passwordHash);

// What the forum's reply means. The first marker found decides, in the order
// "succeedhandle_", "errorhandle_", "CDATA" (case-sensitive).
struct LoginReply
{
    enum Kind {
        Success,           // "succeedhandle_" with "uid:" and digits
        SuccessWithoutUid, // "succeedhandle_" but no "uid:" digits: nothing changes
        Refusal,           // "errorhandle_": message is the forum's text
        Retry,             // only "CDATA": the forum wants the request again
        Unrecognised,      // anything else, the empty body of a failed request too
    };
    Kind kind = Unrecognised;
    QString displayName; // Success
    QString uid;         // Success: the digits
    QString message;     // Refusal
};

LoginReply parseLoginReply(const QString &text);

// "NAME(DISPLAY) uid:UID", the text the badge shows after a forum sign-in.
QString resultText(const QString &userName, const QString &displayName, const QString &uid);

} // namespace ForumLogin
