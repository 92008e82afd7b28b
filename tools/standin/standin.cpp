#include "standin.h"

#include "forumsite.h"
#include "requestlog.h"
#include "routetable.h"
#include "standinoptions.h"
#include "standinserver.h"
#include "staticfiles.h"
#include "terminationnotifier.h"
#include "tlsidentity.h"
#include "updatesite.h"
#include "userlist.h"
#include "wechatpairing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <cstdio>

namespace {

// Writes "standin: message" to standard error and hands back the exit code, so a caller can return
// it in one statement.
int fail(const QString &message, int code = Standin::kFailure)
{
    std::fprintf(stderr, "standin: %s\n", qUtf8Printable(message));
    return code;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    // Fails on a failed open, a short write or a failed flush; an existing file is truncated
    // first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

int Standin::exec(const QStringList &arguments)
{
    StandinOptions options;
    QString error;
    if (!StandinOptions::parse(arguments, &options, &error))
        return fail(error + QStringLiteral("\n") + StandinOptions::usage(), kUsageError);
    if (options.help) {
        std::fputs(qUtf8Printable(StandinOptions::usage()), stdout);
        return kSuccess;
    }

    UserList users;
    if (!options.usersFile.isEmpty() && !users.load(options.usersFile))
        return fail(users.error());
    if (!QDir().mkpath(options.dir))
        return fail(QStringLiteral("cannot make the folder %1").arg(options.dir));
    RequestLog log;
    if (!log.open(options.dir))
        return fail(QStringLiteral("cannot open the request log: %1").arg(log.error()));

    TlsIdentity identity;
    // Without --cert a fresh identity is made on every run; --write-ca is how a client gets the
    // authority to trust.
    const bool haveIdentity = options.certFile.isEmpty() ? identity.generate()
                                                         : identity.load(options.certFile, options.keyFile);
    if (!haveIdentity)
        return fail(identity.error());
    if (!options.writeCa.isEmpty() && !writeFile(options.writeCa, identity.authority().toPem(), &error))
        return fail(error);

    RouteTable routes;
    const ForumSite forum(users, options.loginReplies);
    forum.addRoutes(routes);
    WechatPairing wechat(users, options.wechatConfirmAfterMs);
    wechat.addRoutes(routes);
    const UpdateSite update(options.update);
    update.addRoutes(routes);
    const StaticFiles www(options.wwwDir);
    // The lambda holds www by reference, which stays valid because www outlives the event loop run
    // below.
    routes.setFallback([&www](const HttpRequest &request) { return www.serve(request); });
    for (const QString &prefix : options.hangPrefixes)
        routes.addHangPrefix(prefix.toUtf8());
    for (const QString &prefix : options.endlessPrefixes)
        routes.addEndlessPrefix(prefix.toUtf8());
    for (const auto &padding : options.paddings)
        routes.addPadding(padding.first.toUtf8(), padding.second);
    for (const QString &prefix : options.gzipPrefixes)
        routes.addGzipPrefix(prefix.toUtf8());
    for (const auto &spoil : options.spoils)
        routes.addSpoil(spoil.first.toUtf8(), spoil.second);

    TerminationNotifier termination;
    if (!termination.isValid())
        return fail(QStringLiteral("cannot watch for SIGTERM and SIGINT"));
    QObject::connect(&termination, &TerminationNotifier::terminationRequested, qApp, &QCoreApplication::quit);

    StandinServer server(routes, log, identity.serverConfiguration());
    // Port 0 lets the system choose, so the printed port is read back from the server.
    if (!server.listen(QHostAddress::LocalHost, options.port))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(options.port).arg(server.errorString()));
    std::printf("listening 127.0.0.1:%u\n", unsigned(server.serverPort()));
    // Flushed at once so a process reading standard output through a pipe sees the line before it
    // sends requests.
    std::fflush(stdout);

    // Returns after quit is called on SIGTERM or SIGINT, and the exit code is then always
    // kSuccess.
    QCoreApplication::exec();
    return kSuccess;
}
