#pragma once

#include <QString>

// Share texts: what the share buttons put on the clipboard for a friend.

// A cloud-drive link as the catalogue writes it: the address, "#", the
// extraction code. Anything that does not split into exactly these two parts
// at "#" is no cloud link (valid false).
struct CloudLink
{
    QString url;
    QString code;
    bool valid = false;
};
CloudLink parseCloudLink(const QString &link);

// The line every share text ends with: where to get this program.
QString clientDownloadLine();

// The share text of a row of a link list: the page title, "：", the row's
// title, then its address (cloud links: address and extraction code), then
// the client line. A cloud-link row that is no cloud link has none (empty).
QString listShareText(const QString &pageTitle, const QString &title, const QString &link, int listStyle);

// The share text of a project row: header (a group's name and ":", or
// "资料分享:"), the project path, where the project lives, then the client
// line. With g_customGitUrl set that is url as it stands ("资源链接："); else
// the project on Gitee and, unless g_giteeOnly is set, on GitHub, each the
// site's prefix followed by url's rest (ProjectUrl::restAfterSite).
QString projectShareText(const QString &header, const QString &path, const QString &url);
