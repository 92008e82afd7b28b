#include "systembrowser.h"

#include "qtmessagetip.h"

#include <QDesktopServices>

bool openInSystemBrowser(const QUrl &url)
{
    if (!isWebUrl(url)) {
        QtMessageTip::instance()->showMessage(kUrlParseErrorTip, kBrowserTipMs);
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}
