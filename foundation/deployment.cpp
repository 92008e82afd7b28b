/*
 * Keeps the process's deployment values: they start as the build's defaults, and loadDeployment()
 * replaces them with the values from the file's deployment group that pass a check of their form,
 * while deployment() hands out the current set. One table ties each known key to its field and its
 * form, and reading, checking and reporting walk it key by key. A refused value, an unknown key
 * and an unreadable file are reported on the debug output.
 */
#include "deployment.h"

#include "deploymentdefaults.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace {

// A function-local static, filled with the defaults on first use; loadDeployment() assigns to this
// one object, so references from deployment() stay valid across loads.
DeploymentValues &current()
{
    static DeploymentValues values = defaultDeployment();
    return values;
}

// What a value must look like; one that does not is not used.
enum class Form {
    Host,      // a host name or address with an optional port 1..65535
    HostName,  // a host name or address alone
    Port,      // 1..65535
    Email,     // name@domain
    SiteUrl,   // an absolute URL with a host
    Location,  // a repository URL or path
    Base64,    // base64 text
    Path,      // a file path
    Switch,    // true/false, yes/no, 1/0 (any case)
};

// Ties a key's name in the ini group to the member of DeploymentValues it fills, by pointer to
// member, and to the form its value must have.
struct Key
{
    const char *name;
    QString DeploymentValues::*field;
    Form form;
};

// Walked in this order by loadDeployment(); a key named here is never reported as unknown.
const Key kKeys[] = {
    {"WebHost", &DeploymentValues::webHost, Form::Host},
    {"ForumHost", &DeploymentValues::forumHost, Form::Host},
    {"ShopHost", &DeploymentValues::shopHost, Form::Host},
    {"WikiHost", &DeploymentValues::wikiHost, Form::Host},
    {"ContactEmail", &DeploymentValues::contactEmail, Form::Email},
    {"GiteePrefix", &DeploymentValues::giteePrefix, Form::SiteUrl},
    {"GithubPrefix", &DeploymentValues::githubPrefix, Form::SiteUrl},
    {"ClientDownloadLink", &DeploymentValues::clientDownloadLink, Form::SiteUrl},
    {"ManifestUrl", &DeploymentValues::manifestUrl, Form::Location},
    {"UpdateServer", &DeploymentValues::updateServer, Form::HostName},
    {"UpdatePort", &DeploymentValues::updatePort, Form::Port},
    {"UpdatePublicKey", &DeploymentValues::updatePublicKey, Form::Base64},
    {"TrustedCaFile", &DeploymentValues::trustedCaFile, Form::Path},
    {"CountLoopbackTraffic", &DeploymentValues::countLoopbackTraffic, Form::Switch},
};

constexpr int kLastPort = 65535;

// toUInt refuses a sign or other characters, so "-1" and "80a" fail; "0" and "65536" parse but
// fall outside 1..65535.
bool isPort(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    return ok && port >= 1 && port <= kLastPort;
}

bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool hasForm(const QString &value, Form form)
{
    switch (form) {
    case Form::Host: {
        // As the value is put into addresses: scheme + "://" + host + path.
        const QUrl url(QStringLiteral("https://") + value + QLatin1Char('/'), QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() && url.path() == QLatin1String("/")
               && !url.hasQuery() && !url.hasFragment() && url.port() != 0;
    }
    // A host set alone, so the URL's validity tests only the host.
    case Form::HostName: {
        QUrl url;
        url.setHost(value, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty();
    }
    case Form::Port:
        return isPort(value);
    case Form::Email: {
        // Exactly one "@" with no space on either side: "a@b" passes, "a@b@c" and "a b@c" fail.
        static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
        return email.match(value).hasMatch();
    }
    case Form::SiteUrl: {
        const QUrl url(value, QUrl::StrictMode);
        // Needs a scheme and a host; a port, if given, must not be 0.
        return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() && url.port() != 0;
    }
    case Form::Location:
    case Form::Path:
        return !hasControlCharacters(value);
    case Form::Base64:
        // Must decode without error and hold only Latin-1 characters: toLatin1() turns any other
        // into "?", so the round trip would differ.
        return QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).decodingStatus
                   == QByteArray::Base64DecodingStatus::Ok
               && value == QString::fromLatin1(value.toLatin1());
    case Form::Switch:
        return switchValue(value).has_value();
    }
    return false;
}

// Why a value read from the file is not used; empty when it is.
QString refusal(const QVariant &read, Form form, QString *value)
{
    // QSettings gives a value with an unquoted comma as a list rather than a string, so it is
    // refused before anything is trimmed.
    if (read.type() != QVariant::String)
        return QStringLiteral("is not one plain value (a list, an unquoted comma?)");
    *value = read.toString().trimmed();
    if (value->isEmpty())
        return QStringLiteral("is empty");
    if (!hasForm(*value, form))
        return QStringLiteral("is not valid");
    return QString();
}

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
    const QString port = deployment().updatePort.trimmed();
    // Tested again because the build's own default is never checked; anything but a port 1..65535
    // gives kDefaultUpdatePort.
    return quint16(isPort(port) ? port.toUInt() : uint(kDefaultUpdatePort));
}

bool countsLoopbackTraffic()
{
    // An empty or unrecognised value counts as off.
    return switchValue(deployment().countLoopbackTraffic).value_or(false);
}

std::optional<bool> switchValue(const QString &text)
{
    // Trimmed and lower-cased first, so " Yes " is true, while "2" or "on" is neither.
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("1"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("no") || word == QLatin1String("0"))
        return false;
    return std::nullopt;
}

QString hostUrl(const QString &scheme, const QString &host, const QString &path)
{
    return scheme + QStringLiteral("://") + host + path;
}

QString settingsReadError(const QSettings &settings)
{
    switch (settings.status()) {
    case QSettings::NoError:
        return QString();
    case QSettings::AccessError:
        return QStringLiteral("access error");
    case QSettings::FormatError:
        return QStringLiteral("format error");
    }
    return QString();
}

QString formatErrorNote(const QString &path, const QStringList &used, const QString &defaults)
{
    return QStringLiteral("%1: has lines that are no settings (format error), which are left out; used from it: %2; "
                          "%3 for the rest")
        .arg(path, used.isEmpty() ? QStringLiteral("nothing") : used.join(QStringLiteral(", ")), defaults);
}

void loadDeployment(const QString &iniPath)
{
    // Starts again from the defaults, so a key absent from this file does not keep a value from an
    // earlier load.
    DeploymentValues values = defaultDeployment();
    QSettings ini(iniPath, QSettings::IniFormat);
    const QString file = QFileInfo(iniPath).fileName();
    // Qt reads on past a line that is no setting: the other lines count.
    const bool formatError = ini.status() == QSettings::FormatError;
    const bool hasGroup = ini.childGroups().contains(QLatin1String(kDeploymentGroup));
    if (ini.status() == QSettings::AccessError) {
        qDebug().noquote() << QStringLiteral("%1: cannot be read (%2); the build defaults are used")
                                  .arg(iniPath, settingsReadError(ini));
    } else if (!formatError && QFileInfo(iniPath).isFile() && QFileInfo(iniPath).size() > 0 && !hasGroup) {
        // Only an existing, non-empty file without the group is reported; a missing or empty file
        // takes the defaults silently.
        qDebug().noquote() << QStringLiteral("%1: no group [%2]; the build defaults are used")
                                  .arg(iniPath, QLatin1String(kDeploymentGroup));
    }
    ini.beginGroup(QLatin1String(kDeploymentGroup));
    // Every key in the group starts as unknown, and each known name is struck off as the table is
    // walked, whether present or not.
    QStringList unknown = ini.childKeys();
    QStringList used;
    for (const Key &key : kKeys) {
        const QString name = QLatin1String(key.name);
        unknown.removeAll(name);
        if (!ini.contains(name))
            continue;
        QString value;
        const QString why = refusal(ini.value(name), key.form, &value);
        if (why.isEmpty()) {
            // kKeys names each field once, so for a refused key the default logged below is still
            // the build's.
            values.*key.field = value;
            used << name;
            continue;
        }
        // The value itself is left out: it may be long or binary junk.
        qDebug().noquote() << QStringLiteral("%1: %2 %3; the build default \"%4\" is used")
                                  .arg(file, name, why, values.*key.field);
    }
    for (const QString &name : qAsConst(unknown))
        qDebug().noquote() << QStringLiteral("%1: unknown key %2 in [%3], ignored")
                                  .arg(file, name, QLatin1String(kDeploymentGroup));
    ini.endGroup();
    if (formatError)
        qDebug().noquote() << formatErrorNote(iniPath, used, QStringLiteral("the build defaults"));
    current() = values;
}
