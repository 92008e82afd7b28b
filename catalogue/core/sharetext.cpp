/*
 * Builds the texts that the share buttons copy, from a row's title and address or a project's
 * path. Each text ends with the client download line. The cloud-link form is taken apart here, and
 * the Gitee and GitHub addresses are built from deployment settings and global flags.
 */
#include "sharetext.h"

#include "appglobals.h"
#include "deployment.h"
#include "liststyle.h"
#include "projecturl.h"

#include <QStringList>

CloudLink parseCloudLink(const QString &link)
{
    const QStringList parts = link.split(QLatin1Char('#'));
    // For example, "u#c" gives url u and code c, while "u" or "u#c#d" gives an invalid link.
    if (parts.size() != 2)
        return {};
    return {parts.at(0), parts.at(1), true};
}

QString clientDownloadLine()
{
    return QStringLiteral("\n下载[Korvan]客户端:%1，获取更多资料！").arg(deployment().clientDownloadLink);
}

QString listShareText(const QString &pageTitle, const QString &title, const QString &link, int listStyle)
{
    QString text = pageTitle + QStringLiteral("：") + title + QStringLiteral("\n链接：");
    if (listStyle != ListStyle::CloudLinks) {
        text += link;
    } else {
        const CloudLink cloud = parseCloudLink(link);
        // An invalid cloud link yields an empty text, without the client line.
        if (!cloud.valid)
            return QString();
        text += cloud.url + QStringLiteral("\n提取码：") + cloud.code;
    }
    return text + clientDownloadLine();
}

QString projectShareText(const QString &header, const QString &path, const QString &url)
{
    QString text = header + path;
    if (g_customGitUrl) {
        text += QStringLiteral("\n资源链接：") + url;
    } else {
        const QString rest = ProjectUrl::restAfterSite(url);
        text += QStringLiteral("\ngitee链接：") + deployment().giteePrefix + rest;
        if (!g_giteeOnly)
            text += QStringLiteral("\ngithub链接：") + deployment().githubPrefix + rest;
    }
    return text + clientDownloadLine();
}
