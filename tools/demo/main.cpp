// Builds or refreshes the local demo under a folder (scripts/demo.sh runs
// it at every start):
//
//   korvan_demo_setup --dir DIR --port PORT --git-port PORT --signer PROGRAM
//                     --program FILE [--program FILE ...] [--small]
//
// PORT is the stand-in server's (web site, forum, update server), the git
// port git daemon's. Each FILE is a program of the offered version, which
// the update package holds. --small makes the large payloads 64 KiB (tests).
#include "demosetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

bool readPort(const QCommandLineParser &parser, const QString &name, quint16 *port)
{
    bool ok = false;
    const uint value = parser.value(name).toUInt(&ok);
    *port = ok && value <= 65535 ? quint16(value) : 0;
    return *port != 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("dir"), QStringLiteral("Folder of the demo."), QStringLiteral("DIR")},
        {QStringLiteral("port"), QStringLiteral("Port of the stand-in server."), QStringLiteral("PORT")},
        {QStringLiteral("git-port"), QStringLiteral("Port of git daemon."), QStringLiteral("PORT")},
        {QStringLiteral("signer"), QStringLiteral("The signpackage program."), QStringLiteral("PROGRAM")},
        {QStringLiteral("program"), QStringLiteral("A program of the update package (repeatable)."),
         QStringLiteral("FILE")},
        {QStringLiteral("small"), QStringLiteral("Small payloads, for tests.")},
    });
    parser.process(app);

    DemoSetup::Options options;
    options.dir = parser.value(QStringLiteral("dir"));
    options.signer = parser.value(QStringLiteral("signer"));
    options.small = parser.isSet(QStringLiteral("small"));
    options.programs = parser.values(QStringLiteral("program"));
    if (options.dir.isEmpty() || options.signer.isEmpty() || options.programs.isEmpty() || !readPort(parser, QStringLiteral("port"), &options.port)
        || !readPort(parser, QStringLiteral("git-port"), &options.gitPort)) {
        err << parser.helpText();
        return 2;
    }
    DemoSetup setup(options);
    if (!setup.run()) {
        err << "error: " << setup.errorString() << '\n';
        return 1;
    }
    out << "Demo ready in " << options.dir << '\n'
        << "  forum user " << DemoSetup::kUserName << ", password " << DemoSetup::kPassword << '\n';
    return 0;
}
