#pragma once

#include <QString>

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
    QString updatePublicKey;    // verifies update packages
};

inline constexpr char kDeploymentFileName[] = "deploy.ini";
inline constexpr char kDeploymentGroup[] = "Deployment";

// The values in force: the build defaults until loadDeployment() has run.
const DeploymentValues &deployment();

// The build-time defaults alone.
DeploymentValues defaultDeployment();

// Reads iniPath over the build defaults (a missing file leaves the defaults).
// Called once at start-up; tests call it to point the program at loopback.
void loadDeployment(const QString &iniPath);
