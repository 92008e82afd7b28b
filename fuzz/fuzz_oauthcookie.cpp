// A cookie of the shared web profile, as the QQ and GitHub sign-in windows
// look at every cookie the web engine adds. The input is the cookie's
// domain, name and value, each up to the next line feed (the value to the
// end), checked against the three forms a forum host takes.
#include "fuzzinput.h"
#include "oauthcookie.h"

#include <QNetworkCookie>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzInput::bytes(data, size);
    const int nameStart = input.indexOf('\n') + 1;
    const int valueStart = nameStart > 0 ? input.indexOf('\n', nameStart) + 1 : 0;
    if (nameStart == 0 || valueStart == 0)
        return 0;
    QNetworkCookie cookie(input.mid(nameStart, valueStart - nameStart - 1), input.mid(valueStart));
    cookie.setDomain(QString::fromUtf8(input.left(nameStart - 1)));

    for (const char *forumHost : {"bbs.example.org", "127.0.0.1:8443", "[::1]:8443"}) {
        if (OAuthCookie::isSignInCookie(cookie, QLatin1String(forumHost)))
            FuzzInput::check(cookie.name().contains(OAuthCookie::kNameMarker), "a sign-in cookie carries the marker");
    }
    const OAuthCookie::User user = OAuthCookie::userFromValue(OAuthCookie::decodedValue(cookie));
    FuzzInput::check(user.valid || user.userName.isEmpty(), "only a valid value names a user");
    return 0;
}
