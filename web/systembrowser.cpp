/*
 * Opens web addresses in the desktop's browser. Anything isWebUrl rejects is left unopened and
 * shows the refusal tip instead.
 */
#include "systembrowser.h"

#include "qtmessagetip.h"

#include <QDesktopServices>

bool openInSystemBrowser(const QUrl &url)
{
    if (!isWebUrl(url)) {
        showUrlRefusedTip();
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}

void showUrlRefusedTip()
{
    QtMessageTip::instance()->showMessage(kUrlParseErrorTip, kBrowserTipMs);
}
