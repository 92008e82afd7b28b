#pragma once

#include <QString>
#include <QStringList>

// The command line of the repository tool, parsed without touching anything.
//
//   repo init -u URL [-b BRANCH] [--no-clone-bundle] [--no-repo-verify]
//   repo sync [--detach|-d] [--force-sync] [--no-repo-verify] [--no-clone-bundle] [NAME|PATH...]
//   repo list [-n] [-a] [-g GROUP]... [-r TEXT]... [NAME|PATH...]
//   repo help | --help | -h
//
// Options that take a value take the next argument whatever it looks like
// ("-r -x" searches for "-x"), or the part after "=" of a long option. "--"
// ends the options.
struct RepoArguments
{
    enum class Command { Invalid, Help, Init, Sync, List };

    Command command = Command::Invalid;
    QString error; // why the line is Invalid

    // init
    QString manifestUrl;
    QString manifestBranch;

    // sync
    bool detach = false;
    bool forceSync = false;

    // list
    bool nameOnly = false;
    bool all = false;
    QStringList groups;
    QStringList patterns;

    // sync and list: project names or paths
    QStringList projects;

    static RepoArguments parse(const QStringList &arguments);
    static QString usage();
};
