#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

// Values that differ between deployments of the program: the maker's hosts,
// the code-hosting prefixes, the manifest repository and the update server.
// Build-time defaults come from CMake (KORVAN_* cache values); deploy.ini
// beside the executable, group "Deployment", overrides any of them.
struct DeploymentValues
{
    QString webHost;            // maker's web site, a bare host name
    QString forumHost;          // forum: sign-in requests and pages
    QString shopHost;
    QString wikiHost;           // help pages
    QString contactEmail;
    QString giteePrefix;        // "https://gitee.com", no trailing "/"
    QString githubPrefix;       // "https://github.com", no trailing "/"
    QString clientDownloadLink; // short link to the client's download page
    QString manifestUrl;        // default manifest repository
    QString updateServer;       // host or IP address of the update server
    QString updatePort;         // port of the update server, "11086" unless set
    QString updatePublicKey;    // verifies update packages: base64 of the 32-byte key
    // A PEM file of further certificate authorities that this installation
    // trusts beside the system's (relative paths are taken from the
    // installation directory); empty: the system's alone. The local demo and
    // tests use it for the stand-in server's throw-away authority.
    QString trustedCaFile;
    // "true": the download speed counts traffic on the loopback interface
    // too. Only for installations whose servers run on this machine (the
    // local demo); otherwise local traffic is no download.
    QString countLoopbackTraffic;
};

inline constexpr char kDeploymentFileName[] = "deploy.ini";
inline constexpr char kDeploymentGroup[] = "Deployment";
// The port the maker's update server listens on.
inline constexpr int kDefaultUpdatePort = 11086;

// The values in force: the build defaults until loadDeployment() has run.
const DeploymentValues &deployment();

// The build-time defaults alone.
DeploymentValues defaultDeployment();

// The update server's port as a number: updatePort when it is one from 1 to
// 65535, else the default 11086.
quint16 updatePortNumber();

// countLoopbackTraffic read as a switch: "true", "yes" or "1" (any case).
bool countsLoopbackTraffic();

// scheme + "://" + host + path. A host may carry a port ("127.0.0.1:8443").
QString hostUrl(const QString &scheme, const QString &host, const QString &path);

// Why settings could not be read ("access error": unreadable, a directory;
// "format error"); empty when they were.
QString settingsReadError(const QSettings &settings);

// The debug line for a settings file with lines that are no settings (Qt's
// format error, after which it still reads the other lines): which keys were
// taken from it, and that the others keep defaults ("the defaults", "the
// build defaults").
QString formatErrorNote(const QString &path, const QStringList &used, const QString &defaults);

// A switch of a settings file: "true", "yes" or "1" is on, "false", "no" or
// "0" off, in any case and with blanks around; anything else is no switch.
std::optional<bool> switchValue(const QString &text);

// Reads iniPath over the build defaults (a missing file leaves the defaults).
// A value that is empty, junk or out of range (a port outside 1..65535)
// keeps its build default, and an unknown key is ignored, each with a debug
// line naming the key; so does a file that cannot be read.
// Called once at start-up; tests call it to point the program at loopback.
void loadDeployment(const QString &iniPath);
