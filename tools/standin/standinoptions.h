#pragma once

#include "forumsite.h"
#include "httpresponse.h"
#include "updatesite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The command line, checked before anything starts: every file named must be
// readable, so a mistake ends the program at once with a message instead of
// showing up as a 500 in a test.
struct StandinOptions
{
    bool help = false; // nothing else is read
    QString dir;
    quint16 port = 0;
    QString writeCa;
    QString certFile;
    QString keyFile;
    QString usersFile;
    QString wwwDir;
    ForumSite::LoginReplies loginReplies = ForumSite::LoginReplies::Normal;
    QStringList hangPrefixes;
    // Answers spoiled on purpose (see RouteTable), by target prefix.
    QStringList endlessPrefixes;
    QList<QPair<QString, qint64>> paddings; // prefix, blanks
    QStringList gzipPrefixes;
    QList<QPair<QString, HttpResponse::Spoil>> spoils; // prefix, how
    int wechatConfirmAfterMs = -1;
    UpdateSite::Settings update;

    // arguments without the program name. False with *error when they do not parse.
    static bool parse(const QStringList &arguments, StandinOptions *options, QString *error);
    static QString usage();
};
