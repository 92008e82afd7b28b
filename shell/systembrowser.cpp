/*
 * Checks, opens and parses addresses for the desktop's web browser.
 */
#include "systembrowser.h"

#include "qtmessagetip.h"

#include <QDesktopServices>

bool isWebAddress(const QUrl &url)
{
    // No host refuses "http:" or "mailto:x" before the scheme is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // Compared in lower case: "HTTPS" passes.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool openInSystemBrowser(const QUrl &url)
{
    if (!isWebAddress(url)) {
        QtMessageTip::instance()->showMessage(kUrlParseErrorTip, kBrowserTipMs);
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}

QUrl parseWebAddress(const QString &text)
{
    return QUrl(text, QUrl::TolerantMode);
}
