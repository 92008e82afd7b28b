#include "deployment.h"

#include "deploymentdefaults.h"

#include <QSettings>

namespace {

DeploymentValues &current()
{
    static DeploymentValues values = defaultDeployment();
    return values;
}

struct Key
{
    const char *name;
    QString DeploymentValues::*field;
};

const Key kKeys[] = {
    {"WebHost", &DeploymentValues::webHost},
    {"ForumHost", &DeploymentValues::forumHost},
    {"ShopHost", &DeploymentValues::shopHost},
    {"WikiHost", &DeploymentValues::wikiHost},
    {"ContactEmail", &DeploymentValues::contactEmail},
    {"GiteePrefix", &DeploymentValues::giteePrefix},
    {"GithubPrefix", &DeploymentValues::githubPrefix},
    {"ClientDownloadLink", &DeploymentValues::clientDownloadLink},
    {"ManifestUrl", &DeploymentValues::manifestUrl},
    {"UpdateServer", &DeploymentValues::updateServer},
    {"UpdatePort", &DeploymentValues::updatePort},
    {"UpdatePublicKey", &DeploymentValues::updatePublicKey},
    {"TrustedCaFile", &DeploymentValues::trustedCaFile},
    {"CountLoopbackTraffic", &DeploymentValues::countLoopbackTraffic},
};

} // namespace

DeploymentValues defaultDeployment()
{
    DeploymentValues v;
    v.webHost = QStringLiteral(KORVAN_DEFAULT_WEB_HOST);
    v.forumHost = QStringLiteral(KORVAN_DEFAULT_FORUM_HOST);
    v.shopHost = QStringLiteral(KORVAN_DEFAULT_SHOP_HOST);
    v.wikiHost = QStringLiteral(KORVAN_DEFAULT_WIKI_HOST);
    v.contactEmail = QStringLiteral(KORVAN_DEFAULT_CONTACT_EMAIL);
    v.giteePrefix = QStringLiteral(KORVAN_DEFAULT_GITEE_PREFIX);
    v.githubPrefix = QStringLiteral(KORVAN_DEFAULT_GITHUB_PREFIX);
    v.clientDownloadLink = QStringLiteral(KORVAN_DEFAULT_CLIENT_DOWNLOAD_LINK);
    v.manifestUrl = QStringLiteral(KORVAN_DEFAULT_MANIFEST_URL);
    v.updateServer = QStringLiteral(KORVAN_DEFAULT_UPDATE_SERVER);
    v.updatePort = QStringLiteral(KORVAN_DEFAULT_UPDATE_PORT);
    v.updatePublicKey = QStringLiteral(KORVAN_DEFAULT_UPDATE_PUBLIC_KEY);
    v.trustedCaFile = QStringLiteral(KORVAN_DEFAULT_TRUSTED_CA_FILE);
    return v;
}

const DeploymentValues &deployment()
{
    return current();
}

quint16 updatePortNumber()
{
    bool ok = false;
    const uint port = deployment().updatePort.trimmed().toUInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        return quint16(port);
    return quint16(kDefaultUpdatePort);
}

bool countsLoopbackTraffic()
{
    const QString value = deployment().countLoopbackTraffic.trimmed().toLower();
    return value == QLatin1String("true") || value == QLatin1String("yes") || value == QLatin1String("1");
}

QString hostUrl(const QString &scheme, const QString &host, const QString &path)
{
    return scheme + QStringLiteral("://") + host + path;
}

void loadDeployment(const QString &iniPath)
{
    DeploymentValues values = defaultDeployment();
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kDeploymentGroup));
    for (const Key &key : kKeys) {
        const QString name = QLatin1String(key.name);
        if (ini.contains(name))
            values.*key.field = ini.value(name).toString();
    }
    ini.endGroup();
    current() = values;
}
