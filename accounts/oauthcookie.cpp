/*
 * Decides whether a cookie from the shared web profile is the forum OAuth plugin's sign-in cookie,
 * and reads the user from it. isSignInCookie checks the name and the domain, then decodedValue and
 * userFromValue turn the value into a User.
 */
#include "oauthcookie.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QUrl>

namespace OAuthCookie {

QString hostPart(const QString &forumHost)
{
    // QUrl knows ports and bracketed IPv6 literals; it lower-cases the host.
    const QUrl url(QStringLiteral("https://") + forumHost.trimmed());
    // A host that cannot be parsed gives an empty string, which makes isFromForum refuse every
    // cookie.
    return url.isValid() ? url.host() : QString();
}

bool isFromForum(const QNetworkCookie &cookie, const QString &forumHost)
{
    const QString host = hostPart(forumHost);
    if (host.isEmpty())
        return false;
    QString domain = cookie.domain().toLower();
    if (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    else if (domain.startsWith(QLatin1Char('[')) && domain.endsWith(QLatin1Char(']')))
        domain = domain.mid(1, domain.size() - 2);
    if (domain == host)
        return true;
    // An address has no subdomains.
    return QHostAddress(host).isNull() && domain.endsWith(QLatin1Char('.') + host);
}

bool isSignInCookie(const QNetworkCookie &cookie, const QString &forumHost)
{
    return cookie.name().contains(kNameMarker) && isFromForum(cookie, forumHost);
}

QByteArray decodedValue(const QNetworkCookie &cookie)
{
    return QByteArray::fromPercentEncoding(cookie.value());
}

User userFromValue(const QByteArray &decodedValue)
{
    User user;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(decodedValue, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return user;
    user.valid = true;
    user.userName = document.object().value(QLatin1String("username")).toString();
    return user;
}

} // namespace OAuthCookie
