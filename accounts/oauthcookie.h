#pragma once

#include <QByteArray>
#include <QString>

class QNetworkCookie;

// The cookie through which the forum's OAuth plugin tells the QQ and GitHub
// sign-in windows who signed in: a name containing "oauth_clientapp" and a
// percent-encoded JSON object with "username". No widgets, no web engine.
namespace OAuthCookie {

inline constexpr char kNameMarker[] = "oauth_clientapp";

// The host part of a deployment host value: "127.0.0.1:8443" gives
// "127.0.0.1", "[::1]:8443" gives "::1", "bbs.example" stays. Lower case.
QString hostPart(const QString &forumHost);

// True when the cookie was set for the forum: its domain (a leading "." of a
// domain cookie ignored, case ignored) is the forum's host or a subdomain of
// it. Another site in the shared profile cannot sign the user in.
bool isFromForum(const QNetworkCookie &cookie, const QString &forumHost);

// True for the plugin's sign-in cookie from the forum: the name holds
// kNameMarker (case-sensitive, anywhere) and isFromForum.
bool isSignInCookie(const QNetworkCookie &cookie, const QString &forumHost);

// The cookie's value with every "%" and two hex digits turned into that byte.
QByteArray decodedValue(const QNetworkCookie &cookie);

// What the decoded value says.
struct User
{
    bool valid = false; // the value is a JSON object: the user is signed in
    QString userName;   // its "username" when that is a string, else empty
};

User userFromValue(const QByteArray &decodedValue);

} // namespace OAuthCookie
