#pragma once

#include <QString>
#include <QUrl>

// Addresses leave the program for the desktop's web browser only through
// here: only http and https go out, anything else (file:, a custom scheme, a
// text that is no address) stays in with a tip, since the desktop would hand
// such an address to whatever program claims the scheme.

// Shown for 2000 ms when an address cannot be shown.
inline const QString kUrlParseErrorTip = QStringLiteral("当前网页链接解析错误！~~");
inline constexpr int kBrowserTipMs = 2000;

// A valid http or https address with a host.
bool isSystemBrowserAddress(const QUrl &url);

// Hands url to the desktop's web browser, or shows kUrlParseErrorTip and
// returns false when it is no http or https address.
bool openInSystemBrowser(const QUrl &url);

// The address as the program reads every link it is given (tolerant parsing).
QUrl parseWebAddress(const QString &text);
