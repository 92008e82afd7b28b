#pragma once

#include "demosite.h"

#include <QString>
#include <QStringList>

// Builds the local demo under one folder, or brings an earlier one up to
// date (only what differs is written; repositories get a commit only when
// their files change, e.g. the catalogue's links after a port change):
//
//   remote/            bare manifest and project repositories (served by
//                      git daemon on the git port)
//   work/              their source trees
//   www/               the web site the stand-in serves (--www)
//   server/            the stand-in's folder: its users (--users) and the
//                      arguments that make it this demo's server
//   keys/              the signing key of the demo's update packages
//   update/            the update package (the programs of the offered
//                      version), its signature, and a note of what it holds
//   workspace/Korvan/  the installation: deploy.ini pointing every host at
//                      the stand-in, config.ini on the first run only
//
// Everything stays inside the folder; git runs without the user's
// configuration.
class DemoSetup
{
public:
    struct Options
    {
        QString dir;
        quint16 port = 0;    // the stand-in's: site, forum and update server
        quint16 gitPort = 0; // git daemon's
        bool small = false;  // 64 KiB payloads instead of megabytes
        QString signer;      // the signpackage program
        // The offered version's installation: each file goes into the
        // update package under its own name, with its permissions.
        QStringList programs;
    };

    // The demo's forum user.
    static constexpr char kUserName[] = "demo";
    static constexpr char kPassword[] = "demo123";
    static constexpr char kUserDisplayName[] = "演示用户";
    static constexpr char kUserId[] = "10086";

    // The version the demo's update server offers, the one after the
    // build's own (declared in the top CMakeLists.txt).
    static constexpr char kOfferedVersion[] = KORVAN_NEXT_VERSION;
    // A WeChat code is confirmed this long after the program first shows it.
    static constexpr int kWeChatConfirmMs = 4000;

    explicit DemoSetup(Options options);

    bool run();
    QString errorString() const { return m_error; }

    // Paths under the folder, for the script that starts the servers.
    QString remotePath() const;
    QString sitePath() const;
    QString usersFile() const;
    QString serverPath() const;
    QString caFile() const;
    // The stand-in's arguments besides --dir, --port and --write-ca, each
    // ended by a NUL byte (the release notes span lines).
    QString serverArgumentsFile() const;
    QString packageFile() const;
    QString signatureFile() const;
    QString installationPath() const;
    QString manifestUrl() const;

private:
    bool buildRepositories(const QMap<QString, DemoSite::ProjectTree> &trees);
    bool writeSite(const QMap<QString, DemoSite::ProjectTree> &trees);
    bool writeUsers();
    bool makeKey(QString *publicKey);
    bool makePackage();
    bool signPackage();
    QString packageNoteFile() const;
    bool writeDeployment(const QString &publicKey);
    bool writeConfig();
    bool writeServerArguments();
    bool followManifestAddress();

    bool writeIfChanged(const QString &path, const QByteArray &content);
    bool runSigner(const QStringList &arguments, QByteArray *output);
    QString path(const QString &relative) const;
    bool fail(const QString &message);

    Options m_options;
    QString m_error;
};
