#pragma once

#include "webaddress.h"

#include <QString>
#include <QUrl>

// Shown for 2000 ms when an address cannot be shown.
inline const QString kUrlParseErrorTip = QStringLiteral("当前网页链接解析错误！~~");
inline constexpr int kBrowserTipMs = 2000;

// Hands url to the desktop's web browser, or shows kUrlParseErrorTip and
// returns false when it is no web address.
bool openInSystemBrowser(const QUrl &url);
