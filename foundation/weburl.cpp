/*
 * Accepts only valid http or https URLs with a host; webUrlFrom parses text tolerantly and
 * otherwise returns an empty QUrl.
 */
#include "weburl.h"

bool isWebUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl webUrlFrom(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    return isWebUrl(url) ? url : QUrl();
}
