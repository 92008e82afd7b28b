/*
 * Parses link text tolerantly and accepts only valid http or https addresses that have a host,
 * comparing the scheme in lower case.
 */
#include "webaddress.h"

bool isWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl parseWebAddress(const QString &text)
{
    return QUrl(text, QUrl::TolerantMode);
}
