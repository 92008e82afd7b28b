/*
 * Turns one folder into the complete local demo, or updates an earlier one. run() builds every
 * project's file tree once. It then chains, with &&, the repositories, web site, user list,
 * signing key, signed update package, deployment file, first-run config, server arguments and the
 * repointing of an existing workspace. The first step that fails stops the chain, and the message
 * it passed to fail() is what errorString() returns. Files are written through writeIfChanged, so
 * a rerun leaves identical files as they are. All paths hang off m_options.dir, which the
 * constructor makes absolute; the repository and installation locations come from RepoFixture.
 */
#include "demosetup.h"

#include "appenvironment.h"
#include "democatalogue.h"
#include "demoprojectfiles.h"
#include "demosite.h"
#include "deployment.h"
#include "repofixture.h"

#include <JlCompress.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSettings>

namespace {

// Every host the demo configures is this address.
constexpr char kLoopback[] = "127.0.0.1";
// %1 becomes the offered version. The same text starts the package note and is passed to the
// server as --notes.
constexpr char kReleaseNotes[] = "V%1 更新内容：\n"
                                 "1. 下载列表的网速显示更平稳。\n"
                                 "2. 产品页加载更快，切换产品不再闪烁。\n"
                                 "3. 修正微信扫码登录偶尔超时的问题。\n";

QString offered(const char *pattern)
{
    // Fills %1 of the pattern with kOfferedVersion, so "X-%1.zip" becomes "X-" plus that version
    // plus ".zip".
    return QString::fromUtf8(pattern).arg(QLatin1String(DemoSetup::kOfferedVersion));
}

QString hostAndPort(quint16 port)
{
    return QStringLiteral("%1:%2").arg(QLatin1String(kLoopback)).arg(port);
}

} // namespace

DemoSetup::DemoSetup(Options options)
    : m_options(std::move(options))
{
    // Made absolute because these paths are written into the deployment and argument files, which
    // are read from other working directories.
    m_options.dir = QDir(m_options.dir).absolutePath();
}

QString DemoSetup::path(const QString &relative) const
{
    // A plain join with one slash, so a relative part ending in "/" (as in packageFile) yields a
    // folder prefix.
    return m_options.dir + QLatin1Char('/') + relative;
}

QString DemoSetup::remotePath() const
{
    return RepoFixture(m_options.dir).remotePath();
}

QString DemoSetup::sitePath() const
{
    return path(QStringLiteral("www"));
}

QString DemoSetup::serverPath() const
{
    return path(QStringLiteral("server"));
}

QString DemoSetup::usersFile() const
{
    return serverPath() + QStringLiteral("/users.txt");
}

QString DemoSetup::caFile() const
{
    return serverPath() + QStringLiteral("/ca.pem");
}

QString DemoSetup::serverArgumentsFile() const
{
    return serverPath() + QStringLiteral("/standin-arguments");
}

QString DemoSetup::packageFile() const
{
    return path(QStringLiteral("update/")) + offered("Korvan-%1.zip");
}

QString DemoSetup::signatureFile() const
{
    return packageFile() + QStringLiteral(".sig");
}

QString DemoSetup::packageNoteFile() const
{
    return path(QStringLiteral("update/package.txt"));
}

QString DemoSetup::installationPath() const
{
    return RepoFixture(m_options.dir).installationPath();
}

QString DemoSetup::manifestUrl() const
{
    return QStringLiteral("git://%1/%2").arg(hostAndPort(m_options.gitPort), QLatin1String(RepoFixture::kManifestName));
}

bool DemoSetup::fail(const QString &message)
{
    // Only the latest message is kept. Returning false lets callers write `return fail(...)` and
    // end their own && chain.
    m_error = message;
    return false;
}

bool DemoSetup::run()
{
    // The site server and the git daemon each need their own listening port, so a zero or shared
    // port is refused before anything is written.
    if (m_options.port == 0 || m_options.gitPort == 0 || m_options.port == m_options.gitPort)
        return fail(QStringLiteral("two different ports are needed"));
    if (!QDir().mkpath(m_options.dir))
        return fail(QStringLiteral("cannot create ") + m_options.dir);
    QMap<QString, DemoSite::ProjectTree> trees;
    // The trees are built once and given to both buildRepositories and writeSite, so the project
    // pages list exactly the files the repositories hold.
    for (const DemoCatalogue::Project &project : DemoCatalogue::projects())
        trees.insert(QString::fromUtf8(project.name), DemoProjectFiles::files(project, m_options.small));
    QString publicKey;
    // The order matters. makeKey runs before makePackage because a newly generated key deletes the
    // old signature, which forces the package to be signed again. makeKey's public key then feeds
    // writeDeployment.
    return buildRepositories(trees) && writeSite(trees) && writeUsers() && makeKey(&publicKey) && makePackage()
        && writeDeployment(publicKey) && writeConfig() && writeServerArguments() && followManifestAddress();
}

bool DemoSetup::writeIfChanged(const QString &filePath, const QByteArray &content)
{
    QFile file(filePath);
    // If the file already holds exactly this content, nothing is written and its modification time
    // stays. A file that cannot be opened for reading, such as a missing one, falls through to the
    // write.
    if (file.open(QIODevice::ReadOnly) && file.readAll() == content)
        return true;
    // The read handle has to be closed before the same QFile is reopened for writing.
    file.close();
    // Creates missing parent folders first. A short write counts as a failure just like a failed
    // open.
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size())
        return fail(QStringLiteral("cannot write ") + filePath);
    return true;
}

bool DemoSetup::buildRepositories(const QMap<QString, DemoSite::ProjectTree> &trees)
{
    RepoFixture fixture(m_options.dir);
    for (const DemoCatalogue::Project &project : DemoCatalogue::projects()) {
        RepoFixture::Project repository;
        repository.name = QString::fromUtf8(project.name);
        repository.path = QString::fromUtf8(project.path);
        // The groups come comma-separated, so "a,b" gives ["a","b"]; an empty string gives one
        // empty entry.
        repository.groups = QString::fromUtf8(project.groups).split(QLatin1Char(','));
        // value() yields an empty tree for a name missing from trees.
        repository.files = trees.value(repository.name);
        fixture.addProject(repository);
    }
    const QMap<QString, QByteArray> catalogue =
        DemoCatalogue::catalogueFiles(QStringLiteral("https://") + hostAndPort(m_options.port));
    for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it)
        fixture.setCatalogueFile(it.key(), it.value());
    if (!fixture.refresh())
        return fail(fixture.errorString());
    return true;
}

bool DemoSetup::writeSite(const QMap<QString, DemoSite::ProjectTree> &trees)
{
    const QMap<QString, QByteArray> site = DemoSite::pages(trees);
    for (auto it = site.cbegin(); it != site.cend(); ++it) {
        // Pages without a suffix are folders with an index page, so that the
        // server gives them as HTML.
        QString file = sitePath() + QLatin1Char('/') + it.key();
        // For example, a project page key "projects/boards/core-f1" is written as
        // www/projects/boards/core-f1/index.html, while "index.html" stays as it is.
        if (!it.key().endsWith(QLatin1String(".html")))
            file += QStringLiteral("/index.html");
        if (!writeIfChanged(file, it.value()))
            return false;
    }
    return true;
}

bool DemoSetup::writeUsers()
{
    // Hex MD5 of the password, which is the second column of the line below.
    const QByteArray hash = QCryptographicHash::hash(kPassword, QCryptographicHash::Md5).toHex();
    // One tab-separated line after the header: name, hash, id, display name.
    return writeIfChanged(usersFile(), QByteArrayLiteral("# name, md5 of the password, uid, display name\n")
                                           + kUserName + '\t' + hash + '\t' + kUserId + '\t' + kUserDisplayName
                                           + '\n');
}

bool DemoSetup::runSigner(const QStringList &arguments, QByteArray *output)
{
    QProcess signer;
    signer.start(m_options.signer, arguments, QIODevice::ReadOnly);
    // A timeout of -1 waits as long as the signer takes.
    if (!signer.waitForStarted(-1) || !signer.waitForFinished(-1))
        return fail(QStringLiteral("%1 did not run: %2").arg(m_options.signer, signer.errorString()));
    // A crash or a nonzero exit is reported with the subcommand (the first argument) and the
    // signer's stderr.
    if (signer.exitStatus() != QProcess::NormalExit || signer.exitCode() != 0)
        return fail(QStringLiteral("%1 %2 failed: %3")
                        .arg(m_options.signer, arguments.value(0), QString::fromUtf8(signer.readAllStandardError())));
    // Callers pass null when they do not need stdout, as keygen does.
    if (output)
        *output = signer.readAllStandardOutput();
    return true;
}

bool DemoSetup::makeKey(QString *publicKey)
{
    const QString secretFile = path(QStringLiteral("keys/update.secret"));
    const QString publicFile = path(QStringLiteral("keys/update.public"));
    // A key is generated only when either half is missing. Otherwise the existing pair is reused,
    // so the public key in the deployment file stays the same across runs.
    if (!QFileInfo::exists(secretFile) || !QFileInfo::exists(publicFile)) {
        // The old signature was made with the old key; removing it makes makePackage see the
        // package as out of date and sign it again.
        QFile::remove(signatureFile());
        if (!QDir().mkpath(path(QStringLiteral("keys")))
            || !runSigner({QStringLiteral("keygen"), secretFile, publicFile}, nullptr))
            return false;
    }
    QFile file(publicFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + publicFile);
    *publicKey = QString::fromLatin1(file.readAll()).trimmed();
    return true;
}

bool DemoSetup::makePackage()
{
    // What the package holds: the release notes it goes with and each
    // program's name and SHA-256. A package is made again, and signed again,
    // only when that changes (a rebuilt program, other notes).
    QByteArray note = offered(kReleaseNotes).toUtf8();
    QSet<QString> names;
    for (const QString &program : qAsConst(m_options.programs)) {
        const QString name = QFileInfo(program).fileName();
        // The package stores each program under its bare file name, so two paths with the same
        // name would collide; this is rejected.
        if (names.contains(name))
            return fail(QStringLiteral("two programs named %1 for the package").arg(name));
        names.insert(name);
        QFile file(program);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // addData(&file) reads the whole file into the hash; an open or read failure stops the
        // setup.
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return fail(QStringLiteral("cannot read ") + program);
        // One sha256sum-style line per program, appended after the release notes.
        note += hash.result().toHex() + "  " + name.toUtf8() + '\n';
    }
    // An empty program list is refused rather than producing an empty package.
    if (names.isEmpty())
        return fail(QStringLiteral("no programs for the update package"));

    QFile stored(packageNoteFile());
    // The package counts as current only if the stored note matches byte for byte and both the
    // package and its signature exist.
    const bool current = stored.open(QIODevice::ReadOnly) && stored.readAll() == note
                      && QFileInfo::exists(packageFile()) && QFileInfo::exists(signatureFile());
    stored.close();
    if (current)
        return true;
    // The note goes first. If zipping or signing fails below, no note is left, so the next run
    // rebuilds instead of trusting a half-made package.
    QFile::remove(packageNoteFile());
    QFile::remove(packageFile());
    QFile::remove(signatureFile());
    if (!QDir().mkpath(QFileInfo(packageFile()).absolutePath())
        || !JlCompress::compressFiles(packageFile(), m_options.programs))
        return fail(QStringLiteral("cannot make ") + packageFile());
    // The note is written last, only after a signature exists.
    return signPackage() && writeIfChanged(packageNoteFile(), note);
}

bool DemoSetup::signPackage()
{
    const QString secretFile = path(QStringLiteral("keys/update.secret"));
    QByteArray signature;
    // The signer gets the secret key, the package and the offered version; what it prints to
    // stdout is the signature.
    return runSigner({QStringLiteral("sign"), secretFile, packageFile(), QLatin1String(kOfferedVersion)},
                     &signature)
        && writeIfChanged(signatureFile(), signature.trimmed() + '\n');
}

bool DemoSetup::writeDeployment(const QString &publicKey)
{
    // The web, forum, shop and wiki hosts all point at the one site address below.
    const QString site = hostAndPort(m_options.port);
    const QString git = QStringLiteral("git://") + hostAndPort(m_options.gitPort);
    // The projects live in the git daemon, which is the "GitHub" of the
    // demo; its "Gitee" is the site's project pages, so the tree's page
    // button shows a project's README.
    const QStringList lines{
        QStringLiteral("# The local demo: every host is the stand-in server on loopback."),
        QStringLiteral("# Written by scripts/demo.sh at every start."),
        QStringLiteral("[%1]").arg(QLatin1String(kDeploymentGroup)),
        QStringLiteral("WebHost=") + site,
        QStringLiteral("ForumHost=") + site,
        QStringLiteral("ShopHost=") + site,
        QStringLiteral("WikiHost=") + site,
        QStringLiteral("GiteePrefix=https://%1/%2").arg(site, QLatin1String(DemoSite::kProjectPagesDir)),
        QStringLiteral("GithubPrefix=") + git,
        QStringLiteral("ClientDownloadLink=https://%1/%2").arg(site, QLatin1String(DemoSite::kClientPage)),
        QStringLiteral("ManifestUrl=") + manifestUrl(),
        QStringLiteral("UpdateServer=") + QLatin1String(kLoopback),
        QStringLiteral("UpdatePort=%1").arg(m_options.port),
        QStringLiteral("UpdatePublicKey=") + publicKey,
        QStringLiteral("TrustedCaFile=") + caFile(),
        // Every server of the demo is on loopback: without this the speed
        // would read 0.00 B/s throughout.
        QStringLiteral("CountLoopbackTraffic=true"),
    };
    // The lines are joined with a trailing newline and written into the installation folder under
    // the deployment file name.
    return writeIfChanged(installationPath() + QLatin1Char('/') + QLatin1String(kDeploymentFileName),
                          lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

bool DemoSetup::writeConfig()
{
    // The user's own choices in the demo are kept; the first start syncs the
    // manifest through the sync dialog and signs the remembered user in.
    const QString configFile = installationPath() + QStringLiteral("/config.ini");
    // An existing config is left untouched.
    if (QFileInfo::exists(configFile))
        return true;
    QSettings settings(configFile, QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kSettingGroup));
    settings.setValue(QLatin1String(kKeyAutoLogin), true);
    settings.setValue(QLatin1String(kKeyUpdateManifest), true);
    settings.endGroup();
    settings.sync();
    // Write errors only show up in status() after sync(), which is why it is checked here.
    return settings.status() == QSettings::NoError || fail(QStringLiteral("cannot write ") + configFile);
}

bool DemoSetup::writeServerArguments()
{
    // Flag and value pairs, in the order the server receives them.
    const QStringList arguments{
        QStringLiteral("--users"), usersFile(),
        QStringLiteral("--www"), sitePath(),
        QStringLiteral("--wechat-confirm-after"), QString::number(kWeChatConfirmMs),
        QStringLiteral("--version"), QLatin1String(kOfferedVersion),
        QStringLiteral("--notes"), offered(kReleaseNotes).trimmed(),
        QStringLiteral("--package"), packageFile(),
        QStringLiteral("--signature"), signatureFile(),
    };
    QByteArray content;
    for (const QString &argument : arguments)
        content += argument.toUtf8() + '\0';
    return writeIfChanged(serverArgumentsFile(), content);
}

bool DemoSetup::followManifestAddress()
{
    // A workspace made with another git port fetches the manifest from where
    // it was; point it at the new address (projects follow the manifest).
    const QString manifests = RepoFixture(m_options.dir).workspacePath() + QStringLiteral("/.repo/manifests");
    // No manifest checkout in the workspace yet means there is nothing to repoint.
    if (!QFileInfo(manifests + QStringLiteral("/.git")).exists())
        return true;
    QProcess git;
    git.setWorkingDirectory(manifests);
    // Sets the manifest checkout's origin URL; the projects then follow the manifest.
    git.start(QStringLiteral("git"),
              {QStringLiteral("config"), QStringLiteral("remote.origin.url"), manifestUrl()}, QIODevice::ReadOnly);
    if (!git.waitForStarted(-1) || !git.waitForFinished(-1) || git.exitStatus() != QProcess::NormalExit
        || git.exitCode() != 0)
        return fail(QStringLiteral("cannot point %1 at %2").arg(manifests, manifestUrl()));
    return true;
}
