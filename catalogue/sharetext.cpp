/*
 * Builds the share text for a list entry: the page and entry titles, the link (or a cloud URL with
 * its extraction code), then a line pointing to the client download link from the deployment
 * settings.
 */
#include "sharetext.h"

#include "deployment.h"
#include "liststyle.h"

#include <QStringList>

CloudLink parseCloudLink(const QString &link)
{
    const QStringList parts = link.split(QLatin1Char('#'));
    // A cloud link is url#code; any other number of '#'-separated parts yields an invalid default
    // link.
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
        // An unparsable cloud link gives an empty text rather than a partial one.
        if (!cloud.valid)
            return QString();
        text += cloud.url + QStringLiteral("\n提取码：") + cloud.code;
    }
    return text + clientDownloadLine();
}
