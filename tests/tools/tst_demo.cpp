// The local demo as scripts/demo.sh makes and serves it: the set-up in a
// temporary folder (small payloads), the stand-in server and git daemon
// started by the script, and the deployment it writes taken at its word: the
// repository tool inits the manifest from ManifestUrl and syncs projects, the
// forum host answers the demo user's sign-in over TLS trusted through
// TrustedCaFile and confirms a WeChat code by itself, the update server offers the signed package, and the pages
// the catalogue and the program link to are there. Stopping the script
// leaves no server behind.
#include "cataloguereader.h"
#include "certtrust.h"
#include "democatalogue.h"
#include "demosetup.h"
#include "demosite.h"
#include "forumlogin.h"
#include "deployment.h"
#include "programversion.h"
#include "manifestcommand.h"
#include "packageinstaller.h"
#include "packagesignature.h"
#include "qtrepocmd.h"
#include "repofixture.h"
#include "repolistoutput.h"
#include "wechatpoll.h"
#include "workspacelayout.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cctype>
#include <memory>

namespace {

// Lets the system choose an unused loopback port and reads it back; probe closes when the function
// returns, so the port is free for the script to bind. Returns 0 when listening fails.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The versions a program carries, from its bytes (see kVersionMarker).
QSet<QString> versionsIn(const QString &executable)
{
    const QByteArray bytes = readFile(executable);
    const QByteArray marker(kVersionMarker);
    QSet<QString> versions;
    for (int at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        int end = at + marker.size();
        while (end < bytes.size() && (std::isdigit(uchar(bytes.at(end))) || bytes.at(end) == '.'))
            ++end;
        versions << QString::fromLatin1(bytes.mid(at + marker.size(), end - at - marker.size()));
    }
    return versions;
}

} // namespace

// Runs the demo script's setup once, keeps its serve process running for the whole case, and
// checks the deployment's clients against those servers. QtTest runs the slots in declaration
// order, and the test depends on it. Syncing and listing need the manifest init first,
// setupAgain's rows build on one another, and stopLeavesNoProcess ends the servers last.
class tst_Demo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void manifestInitsFromTheDeployment();
    void catalogueGroupsHoldProjects();
    void projectSyncs_data();
    void projectSyncs();
    void signIn_data();
    void signIn();
    void weChatCodeIsConfirmed();
    void updateOffer();
    void updatePackageInstallsTheNextVersion();
    void pages_data();
    void pages();
    void setupAgain_data();
    void setupAgain();
    void stopLeavesNoProcess();

private:
    QProcessEnvironment scriptEnvironment(quint16 port, quint16 gitPort) const;
    int runSetup(quint16 port, quint16 gitPort, QByteArray *output = nullptr);
    int runTool(const QStringList &arguments, QByteArray *output = nullptr);
    int commitCount(const QString &repository, const QString &branch);
    QString manifestRemote();
    std::unique_ptr<QNetworkReply> fetch(QNetworkRequest request, const QByteArray &postBody = QByteArray());

    QString installation() const { return m_fixture->installationPath(); }
    QString workspace() const { return m_fixture->workspacePath(); }
    QString deploymentFile() const { return installation() + QLatin1Char('/') + QLatin1String(kDeploymentFileName); }

    // Holds the whole demo, passed to the script as KORVAN_DEMO_DIR, and is removed with the test
    // object.
    QTemporaryDir m_dir;
    // The demo's layout, read only.
    std::unique_ptr<RepoFixture> m_fixture;
    std::unique_ptr<DemoSetup> m_layout;
    quint16 m_port = 0;
    quint16 m_gitPort = 0;
    // The script's serve run, started in initTestCase and kept alive across test functions until
    // stopLeavesNoProcess or cleanupTestCase ends it.
    QProcess m_server;
    QList<qint64> m_serverPids;
    // The deployment file as the first setup wrote it, which setupAgain compares its rewrites
    // against.
    QByteArray m_servedDeployment;
    QNetworkAccessManager m_network;
};

QProcessEnvironment tst_Demo::scriptEnvironment(quint16 port, quint16 gitPort) const
{
    // Starts from the test's own environment, so PATH and the rest reach the script, then adds the
    // build folder, the demo folder, both ports and the small-payload switch.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVAN_BUILD_DIR"), QStringLiteral(KORVAN_BUILD_DIR));
    environment.insert(QStringLiteral("KORVAN_DEMO_DIR"), m_dir.path());
    environment.insert(QStringLiteral("KORVAN_DEMO_PORT"), QString::number(port));
    environment.insert(QStringLiteral("KORVAN_DEMO_GIT_PORT"), QString::number(gitPort));
    environment.insert(QStringLiteral("KORVAN_DEMO_SMALL"), QStringLiteral("1"));
    return environment;
}

int tst_Demo::runSetup(quint16 port, quint16 gitPort, QByteArray *output)
{
    QProcess script;
    script.setProcessEnvironment(scriptEnvironment(port, gitPort));
    // The script's stderr goes to the test log, and stdout stays readable for the caller.
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(KORVAN_DEMO_SCRIPT), {QStringLiteral("setup")});
    // A script that fails to start or crashes gives -1, never an exit code, so a crash cannot pass
    // as 0.
    if (!script.waitForStarted(-1) || !script.waitForFinished(-1) || script.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = script.readAllStandardOutput();
    return script.exitCode();
}

int tst_Demo::runTool(const QStringList &arguments, QByteArray *output)
{
    QByteArray errors;
    // Errors are collected only so that a failing run is logged with its stderr; the caller sees
    // just the exit code.
    const int code = m_fixture->runTool(arguments, output, &errors);
    if (code != 0)
        qWarning() << "repo" << arguments << "failed:" << errors;
    return code;
}

int tst_Demo::commitCount(const QString &repository, const QString &branch)
{
    QProcess git;
    // Counts commits reachable from branch in the repository the fixture keeps; git's output is
    // parsed with toInt, so a failing git reads as 0.
    git.start(QStringLiteral("git"), {QStringLiteral("--git-dir=") + m_fixture->repositoryPath(repository),
                                      QStringLiteral("rev-list"), QStringLiteral("--count"), branch});
    git.waitForFinished(-1);
    return git.readAllStandardOutput().trimmed().toInt();
}

QString tst_Demo::manifestRemote()
{
    QProcess git;
    // The manifest checkout that repo init made inside the workspace.
    git.setWorkingDirectory(workspace() + QStringLiteral("/.repo/manifests"));
    git.start(QStringLiteral("git"), {QStringLiteral("config"), QStringLiteral("remote.origin.url")});
    git.waitForFinished(-1);
    return QString::fromUtf8(git.readAllStandardOutput().trimmed());
}

std::unique_ptr<QNetworkReply> tst_Demo::fetch(QNetworkRequest request, const QByteArray &postBody)
{
    // A null postBody means GET; an empty but non-null body still POSTs.
    std::unique_ptr<QNetworkReply> reply(postBody.isNull() ? m_network.get(request)
                                                           : m_network.post(request, postBody));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that finished before the spy was attached would never signal it, which is why
    // isFinished is checked as well; otherwise each wait lasts up to 60 s.
    while (!reply->isFinished() && finished.isEmpty())
        finished.wait(60000);
    return reply;
}

// The order matters. Ports are chosen before setup because setup writes them into the deployment.
// Serve starts only after setup, and the deployment is loaded and its certificate authorities
// trusted before any test fetches over TLS.
void tst_Demo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = std::make_unique<RepoFixture>(m_dir.path());
    DemoSetup::Options layout;
    layout.dir = m_dir.path();
    m_layout = std::make_unique<DemoSetup>(layout);
    m_port = freePort();
    m_gitPort = freePort();
    // Each call closes its probe before returning, so the two calls could get the same port; they
    // must differ because both servers listen at once.
    QVERIFY(m_port != 0 && m_gitPort != 0 && m_port != m_gitPort);

    QByteArray output;
    QCOMPARE(runSetup(m_port, m_gitPort, &output), 0);
    // The script tells the user how to sign in.
    QVERIFY2(output.contains(DemoSetup::kUserName) && output.contains(DemoSetup::kPassword), output.constData());

    m_server.setProcessEnvironment(scriptEnvironment(m_port, m_gitPort));
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral(KORVAN_DEMO_SCRIPT), {QStringLiteral("serve")});
    QVERIFY(m_server.waitForStarted(-1));
    // "demo: serving on ... (stand-in, pid N) and ... (git daemon, pid M)"
    QByteArray line;
    // Reads serve's stdout a line at a time until the announcement, skipping any earlier lines,
    // and fails as soon as the process stops running.
    while (!line.startsWith("demo: serving")) {
        while (!m_server.canReadLine()) {
            QVERIFY2(m_server.state() == QProcess::Running, "the demo servers did not start");
            m_server.waitForReadyRead(1000);
        }
        line = m_server.readLine();
    }
    QRegularExpressionMatchIterator pids = QRegularExpression(QStringLiteral("pid (\\d+)")).globalMatch(QString::fromUtf8(line));
    while (pids.hasNext())
        m_serverPids << pids.next().captured(1).toLongLong();
    QCOMPARE(m_serverPids.size(), 2);

    // Captured before any test reruns setup, and before loadDeployment reads the same file.
    m_servedDeployment = readFile(deploymentFile());
    loadDeployment(deploymentFile());
    CertTrust::trustDeploymentAuthorities(installation());
    // Exactly one authority comes from the demo's deployment.
    QCOMPARE(CertTrust::addedAuthorities().size(), 1);
}

void tst_Demo::cleanupTestCase()
{
    // Still needed when stopLeavesNoProcess failed or never ran; without it the serve script would
    // outlive the test.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(-1);
    }
}

void tst_Demo::manifestInitsFromTheDeployment()
{
    // Initialises the workspace from the deployment's ManifestUrl on the fixture's manifest
    // branch; every later repo call works in this workspace.
    QCOMPARE(runTool(ManifestCommand::initArguments(deployment().manifestUrl,
                                                    QLatin1String(RepoFixture::kManifestBranch))),
             0);
    const QVector<CatalogueCategory> categories =
        CatalogueReader::readAll(workspace() + QStringLiteral("/.repo/manifests/")
                                 + QLatin1String(WorkspaceLayout::kCatalogueDir));
    QCOMPARE(categories.size(), DemoCatalogue::categories().size());
    int products = 0;
    for (const CatalogueCategory &category : categories)
        products += category.products.size();
    // Only a range is checked, so the catalogue may change size within it.
    QVERIFY2(products >= 8 && products <= 12, qPrintable(QString::number(products)));
}

void tst_Demo::catalogueGroupsHoldProjects()
{
    // Every group a product offers lists projects, and every project is in
    // a group some product offers.
    QSet<QString> listed;
    // Lists each group through the repo tool as the program does; a group that lists nothing fails
    // with its name.
    for (const DemoCatalogue::Category &category : DemoCatalogue::categories()) {
        for (const DemoCatalogue::Product &product : category.products) {
            for (const DemoCatalogue::Group &group : product.groups) {
                QByteArray output;
                QCOMPARE(runTool(RepoListOutput::allOfGroupArguments(QLatin1String(group.group)), &output), 0);
                const QVector<RepoListEntry> entries = RepoListOutput::parse(QString::fromUtf8(output));
                QVERIFY2(!entries.isEmpty(), group.group);
                for (const RepoListEntry &entry : entries)
                    listed << entry.name;
            }
        }
    }
    // listed is a set, so a project shared by two products counts once, and the count must equal
    // the catalogue's projects.
    QCOMPARE(listed.size(), DemoCatalogue::projects().size());
}

void tst_Demo::projectSyncs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    QTest::newRow("sources under a Chinese path") << QStringLiteral("f103/examples")
                                                  << QStringLiteral("星辰F103/基础例程/src/main.c");
    QTest::newRow("an image with its payload") << QStringLiteral("mp157/sdcard-image")
                                               << QStringLiteral("MP157/系统镜像/images/sdcard-image.img");
    QTest::newRow("a tool shared by two products") << QStringLiteral("tools/astrel-flash")
                                                   << QStringLiteral("工具/astrel-flash/SHA256SUMS");
}

void tst_Demo::projectSyncs()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    // Downloads one project into the workspace that manifestInitsFromTheDeployment set up.
    QCOMPARE(runTool(QtRepoCmd::downloadArguments(name)), 0);
    const QString checkout = workspace() + QLatin1Char('/') + file;
    QVERIFY2(QFileInfo(checkout).isFile(), qPrintable(checkout));
    // section(..., 2) drops the first two path parts: "星辰F103/基础例程/src/main.c" becomes
    // "src/main.c", which is compared with the file of that name in work/f103/examples under the
    // demo folder.
    QCOMPARE(readFile(checkout), readFile(m_dir.path() + QStringLiteral("/work/") + name + QLatin1Char('/')
                                          + file.section(QLatin1Char('/'), 2)));
}

void tst_Demo::signIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expected");

    const QString user = QString::fromUtf8(DemoSetup::kUserName);
    // The expected kind is stored as an int and compared as an int with the parsed reply.
    QTest::newRow("the demo user") << user << QString::fromUtf8(DemoSetup::kPassword)
                                   << int(ForumLogin::LoginReply::Success);
    QTest::newRow("a wrong password") << user << QStringLiteral("wrong password")
                                      << int(ForumLogin::LoginReply::Refusal);
}

void tst_Demo::signIn()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, expected);

    // As the sign-in dialog asks, over TLS trusted through the deployment.
    QNetworkRequest request{QUrl(ForumLogin::loginUrl(deployment().forumHost))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The password goes out hashed with passwordHash, inside the form body that loginBody builds.
    const auto reply = fetch(request, ForumLogin::loginBody(user, ForumLogin::passwordHash(password)));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    const ForumLogin::LoginReply answer = ForumLogin::parseLoginReply(QString::fromUtf8(reply->readAll()));
    QCOMPARE(int(answer.kind), expected);
    // Only a successful sign-in carries a uid and a display name to check.
    if (answer.kind == ForumLogin::LoginReply::Success) {
        QCOMPARE(answer.uid, QLatin1String(DemoSetup::kUserId));
        QCOMPARE(answer.displayName, QString::fromUtf8(DemoSetup::kUserDisplayName));
    }
}

void tst_Demo::weChatCodeIsConfirmed()
{
    // The code is shown (its page asked for), then polled as the window does
    // until the demo's server confirms it by itself.
    const QString code = WeChatPoll::makePairingCode();
    // Only the success of this request is checked; its page is not read.
    QCOMPARE(fetch(QNetworkRequest(QUrl(WeChatPoll::loginUrl(deployment().forumHost, code))))->error(),
             QNetworkReply::NoError);
    WeChatPoll::Reply answer;
    // The retry macro repeats the fetch and the parse until signedIn is true or 60 s pass. answer
    // keeps the last reply, so the user name can be checked afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(
        (answer = WeChatPoll::parseReply(
             fetch(QNetworkRequest(QUrl(WeChatPoll::checkUrl(deployment().forumHost, code))))->readAll()))
            .signedIn,
        60000);
    QCOMPARE(answer.userName, QString::fromUtf8(DemoSetup::kUserName));
}

void tst_Demo::updateOffer()
{
    // The update server name from the deployment, joined with updatePortNumber(); both requests
    // below use plain http.
    const QString server = QStringLiteral("%1:%2").arg(deployment().updateServer).arg(updatePortNumber());
    const auto check = fetch(QNetworkRequest(QUrl(hostUrl(QStringLiteral("http"), server, QStringLiteral("/cv/Korvan")))));
    QCOMPARE(check->error(), QNetworkReply::NoError);
    const QJsonObject offer = QJsonDocument::fromJson(check->readAll()).object();
    QCOMPARE(offer.value(QStringLiteral("verNum")).toString(), QLatin1String(DemoSetup::kOfferedVersion));
    QVERIFY(!offer.value(QStringLiteral("verInfo")).toString().isEmpty());

    const auto package = fetch(QNetworkRequest(QUrl(hostUrl(QStringLiteral("http"), server, QStringLiteral("/up/Korvan")))));
    QCOMPARE(package->error(), QNetworkReply::NoError);
    const QString packageFile = m_layout->packageFile();
    QCOMPARE(package->readAll(), readFile(packageFile));
    // The file name given for the download must be the package file's own name.
    QVERIFY(package->rawHeader("Content-Disposition").endsWith("filename=" + QFileInfo(packageFile).fileName().toUtf8()));
    const QByteArray signature = package->rawHeader("X-Package-Signature");
    QCOMPARE(signature, readFile(m_layout->signatureFile()).trimmed());
    // The installation's key accepts it for Korvan under the offered
    // version, as the update dialog and Update will; under no other version.
    QFile bytes(packageFile);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    const QByteArray key = deployment().updatePublicKey.toLatin1();
    // The same key, signature and bytes are checked twice with only the offered version changed,
    // so acceptance depends on the version.
    QCOMPARE(PackageSignature::checkPackage(key, signature, QStringLiteral("Korvan"),
                                            QLatin1String(DemoSetup::kOfferedVersion), QStringLiteral("1.0.2.6"), &bytes),
             PackageSignature::Verdict::Accepted);
    QCOMPARE(PackageSignature::checkPackage(key, signature, QStringLiteral("Korvan"), QStringLiteral("9.9.9.9"),
                                            QStringLiteral("1.0.2.6"), &bytes),
             PackageSignature::Verdict::BadSignature);
}

void tst_Demo::updatePackageInstallsTheNextVersion()
{
    // The offered package installed as the updater installs it, over an
    // installation of the build's own programs.
    QTemporaryDir installation;
    const QString korvan = installation.filePath(QStringLiteral("Korvan"));
    // The build's program is copied first, so the installer replaces a real older installation.
    QVERIFY(QFile::copy(QStringLiteral(KORVAN_BIN), korvan));
    // Before the update the copy carries only the build's version.
    QCOMPARE(versionsIn(korvan), QSet<QString>{QStringLiteral(KORVAN_PROJECT_VERSION)});

    PackageInstaller installer(installation.path());
    // install returns the installed files, or an empty list with errorString set.
    const QStringList installed = installer.install(m_layout->packageFile());
    QVERIFY2(!installed.isEmpty(), qPrintable(installer.errorString()));
    QStringList names;
    for (const QString &file : installed)
        names << QFileInfo(file).fileName();
    // Sorted, so the comparison does not depend on the installer's order.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("Korvan"), QStringLiteral("Uninstall"), QStringLiteral("Update"),
                                 QStringLiteral("libkorvan_webengine.so")}));
    for (const QString &file : installed)
        QVERIFY2(QFileInfo(file).isExecutable(), qPrintable(file));

    // The main program and the updater (which refuses packages not newer
    // than itself) now are the offered version, and nothing of the old one.
    QCOMPARE(versionsIn(korvan), QSet<QString>{QLatin1String(DemoSetup::kOfferedVersion)});
    QCOMPARE(versionsIn(installation.filePath(QStringLiteral("Update"))),
             QSet<QString>{QLatin1String(DemoSetup::kOfferedVersion)});
    // Without this, identical versions would let the two checks above pass without anything being
    // replaced.
    QVERIFY(QLatin1String(DemoSetup::kOfferedVersion) != QLatin1String(KORVAN_PROJECT_VERSION));
    // The uninstaller and the module carry no version: the build's own.
    QCOMPARE(readFile(installation.filePath(QStringLiteral("Uninstall"))), readFile(QStringLiteral(UNINSTALL_BIN)));
    QCOMPARE(readFile(installation.filePath(QStringLiteral("libkorvan_webengine.so"))),
             readFile(QStringLiteral(KORVAN_WEBENGINE_MODULE)));
}

void tst_Demo::pages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");

    // The first product of the first category; its page and its first cloud page are checked.
    const DemoCatalogue::Product &first = DemoCatalogue::categories().constFirst().products.constFirst();
    const QString site = QStringLiteral("https://") + deployment().webHost + QLatin1Char('/');
    QTest::newRow("home page of the web host") << site << QStringLiteral("Astrel 开发板");
    QTest::newRow("help page of the wiki host")
        << hostUrl(QStringLiteral("https"), deployment().wikiHost, QStringLiteral("/p/zqd-class/wiki/Home"))
        << QStringLiteral("Korvan 在线帮助");
    QTest::newRow("details page of the first product") << site + DemoCatalogue::productPage(first)
                                                       << QString::fromUtf8(first.name);
    QTest::newRow("cloud page with its code") << site + DemoCatalogue::cloudPage(first.clouds.constFirst())
                                              << QString::fromLatin1(first.clouds.constFirst().code);
    QTest::newRow("project page under the Gitee prefix")
        << deployment().giteePrefix + QStringLiteral("/f103/examples") << QStringLiteral("星辰 F103 基础例程");
    QTest::newRow("client download link") << deployment().clientDownloadLink << QStringLiteral("Korvan");
}

void tst_Demo::pages()
{
    QFETCH(QString, url);
    QFETCH(QString, text);
    const auto reply = fetch(QNetworkRequest(QUrl(url)));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QLatin1String("text/html")));
    const QString body = QString::fromUtf8(reply->readAll());
    QVERIFY2(body.contains(text), qPrintable(url));
    // Everything the page needs is in it.
    QVERIFY(!body.contains(QLatin1String("src=\"http")) && !body.contains(QLatin1String("href=\"http")));
}

void tst_Demo::setupAgain_data()
{
    QTest::addColumn<int>("portShift"); // from the ports the servers listen on
    QTest::addColumn<int>("newManifestCommits");
    QTest::addColumn<bool>("sameDeployment");

    // In this order: the last row comes back to the served ports.
    QTest::newRow("the same ports change nothing") << 0 << 0 << true;
    QTest::newRow("other ports move the links and the workspace") << 1 << 1 << false;
    QTest::newRow("the first ports again") << 0 << 1 << true;
}

void tst_Demo::setupAgain()
{
    QFETCH(int, portShift);
    QFETCH(int, newManifestCommits);
    QFETCH(bool, sameDeployment);

    const QString manifest = QLatin1String(RepoFixture::kManifestName);
    // Commits are counted before setup. The manifest may gain only the row's commits, and the
    // project repository none, because its payload is not rewritten.
    const int manifestCommits = commitCount(manifest, QLatin1String(RepoFixture::kManifestBranch));
    const QString project = QStringLiteral("mp157/sdcard-image");
    const int projectCommits = commitCount(project, QLatin1String(RepoFixture::kProjectBranch));

    // With m_port 40000 and a shift of 1, setup writes 40001, where nothing listens.
    const quint16 port = m_port + portShift;
    const quint16 gitPort = m_gitPort + portShift;
    QCOMPARE(runSetup(port, gitPort), 0);

    QCOMPARE(commitCount(manifest, QLatin1String(RepoFixture::kManifestBranch)), manifestCommits + newManifestCommits);
    QCOMPARE(commitCount(project, QLatin1String(RepoFixture::kProjectBranch)), projectCommits);
    const QByteArray deployment = readFile(deploymentFile());
    QCOMPARE(deployment == m_servedDeployment, sameDeployment);
    // The forum host in the rewritten deployment carries the row's port.
    QVERIFY(deployment.contains(QStringLiteral("ForumHost=127.0.0.1:%1\n").arg(port).toUtf8()));
    QCOMPARE(manifestRemote(), QStringLiteral("git://127.0.0.1:%1/%2").arg(gitPort).arg(manifest));
    // Only on the served ports can the git daemon answer, so syncing is tried only then.
    if (portShift == 0) {
        // Served again: the checkout takes the new catalogue.
        QCOMPARE(runTool(ManifestCommand::syncArguments()), 0);
        QByteArray output;
        QCOMPARE(runTool(RepoListOutput::allOfGroupArguments(QStringLiteral("mp157-image")), &output), 0);
        QVERIFY(output.contains(project.toUtf8()));
    }
}

void tst_Demo::stopLeavesNoProcess()
{
    // Ends the serve script; its two servers are then expected to disappear within 60 s each,
    // checked through /proc.
    m_server.terminate();
    QVERIFY(m_server.waitForFinished(-1));
    for (const qint64 pid : qAsConst(m_serverPids))
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 60000);
    QTcpServer probe;
    QVERIFY2(probe.listen(QHostAddress::LocalHost, m_port), "the stand-in's port is still taken");
}

// Runs with a QCoreApplication, which is enough for network access and processes.
QTEST_GUILESS_MAIN(tst_Demo)
#include "tst_demo.moc"
