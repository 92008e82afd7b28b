#pragma once

#include "weburl.h"

#include <QString>
#include <QUrl>

// Shown for 2000 ms when an address cannot be shown.
inline const QString kUrlParseErrorTip = QStringLiteral("当前网页链接解析错误！~~");
inline constexpr int kBrowserTipMs = 2000;

// The addresses the program shows are web addresses only (isWebUrl,
// foundation/weburl.h: http and https with a host), in its own pages as in
// the desktop's browser. Links come from the catalogue and other outside
// sources; a javascript: address would run in whatever page the shared
// browser shows (with that site's sign-in), and the desktop hands file: or
// custom schemes to whatever program claims them.

// Hands url to the desktop's web browser, or shows kUrlParseErrorTip and
// returns false when it is no web address.
bool openInSystemBrowser(const QUrl &url);

// kUrlParseErrorTip, for kBrowserTipMs.
void showUrlRefusedTip();
