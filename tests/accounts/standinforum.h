#pragma once

#include "accountsinstallation.h"
#include "certtrust.h"
#include "forumlogin.h"
#include "standinprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The stand-in forum for the sign-in tests: its users, its request log, and
// requests made by the test itself.
namespace StandinForum {

struct User
{
    const char *name;
    const char *password;
    const char *uid;
    const char *display;
    QString nameText() const { return QString::fromUtf8(name); }
    QString passwordText() const { return QString::fromUtf8(password); }
    QString hash() const { return ForumLogin::passwordHash(passwordText()); }
};

// The first user is the one the OAuth pages and the WeChat confirmation use.
inline const User kAmy{"amy", "secret1", "1024", "Amy Lee"};
inline const User kZhang{"张三", "zhang123", "2048", "小张"};
// A password as long as a hash: signs in, never stored.
inline const User kLong{"longpw", "abcdefghijklmnopqrstuvwxyz012345", "4096", "Long"};

// The users file the stand-in reads (--users), written into dir.
inline QString writeUsers(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("users.tsv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("# name\tmd5\tuid\tdisplay\n\n");
    for (const User &user : {kAmy, kZhang, kLong}) {
        file.write(QByteArray(user.name) + '\t' + user.hash().toLatin1() + '\t' + user.uid + '\t' + user.display
                   + '\n');
    }
    return path;
}

struct Request
{
    QString method;
    QString target;
    QByteArray body;
};

// The log's body escapes CR, LF, TAB and "%" as %0D, %0A, %09, %25.
inline QByteArray unescape(const QByteArray &field)
{
    static const QList<QPair<QByteArray, char>> codes{{"%0D", '\r'}, {"%0A", '\n'}, {"%09", '\t'}, {"%25", '%'}};
    QByteArray out;
    for (int i = 0; i < field.size();) {
        const QByteArray next = field.mid(i, 3);
        const auto code = std::find_if(codes.begin(), codes.end(), [&](const auto &c) { return c.first == next; });
        if (code != codes.end()) {
            out += code->second;
            i += 3;
        } else {
            out += field.at(i++);
        }
    }
    return out;
}

// The log's size now: requests logged later start there. (The stand-in keeps
// its log open, so a test cannot start a fresh one by removing it.)
inline qint64 logMark(const StandinProcess &server)
{
    return QFileInfo(server.requestLog()).size();
}

// The requests logged since mark whose target starts with targetPrefix.
inline QList<Request> requests(const StandinProcess &server, const QString &targetPrefix = QString(), qint64 mark = 0)
{
    QList<Request> list;
    QFile file(server.requestLog());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(mark))
        return list;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const int tab = line.indexOf('\t');
        const QByteArray head = tab < 0 ? line : line.left(tab);
        const int space = head.indexOf(' ');
        Request request{QString::fromUtf8(head.left(space)), QString::fromUtf8(head.mid(space + 1)),
                        tab < 0 ? QByteArray() : unescape(line.mid(tab + 1))};
        if (request.target.startsWith(targetPrefix))
            list << request;
    }
    return list;
}

inline QList<Request> signInRequests(const StandinProcess &server, qint64 mark = 0)
{
    return requests(server, QLatin1String(ForumLogin::kLoginPath), mark);
}

// GET https://HOST/path from the test itself; the reply's body.
inline QByteArray get(const QString &host, const QString &path)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("https://") + host + path)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    while (!reply->isFinished())
        finished.wait(1000);
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        qWarning() << "test request failed:" << reply->errorString();
    delete reply;
    return body;
}

} // namespace StandinForum

namespace StandinForum {

// The stand-in with the users above, its authority trusted in-process, and an
// installation whose forum is that stand-in. Requests are read from the log
// since the last mark().
class Fixture
{
public:
    // In initTestCase.
    void start()
    {
        QVERIFY(m_usersDir.isValid());
        const QString users = writeUsers(m_usersDir);
        QVERIFY(!users.isEmpty());
        m_server = std::make_unique<StandinProcess>(QStringList{QStringLiteral("--users"), users});
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        QVERIFY(CertTrust::addTrustedCaFile(m_server->caFile()) > 0);
        m_install = std::make_unique<AccountsInstallation>(m_server->hostAndPort());
    }

    StandinProcess &server() const { return *m_server; }
    AccountsInstallation &install() const { return *m_install; }

    // In init: later reads see only what comes after.
    void mark() { m_mark = logMark(*m_server); }
    QList<Request> requestsTo(const QString &targetPrefix) const { return requests(*m_server, targetPrefix, m_mark); }

private:
    QTemporaryDir m_usersDir;
    std::unique_ptr<StandinProcess> m_server;
    std::unique_ptr<AccountsInstallation> m_install;
    qint64 m_mark = 0;
};

} // namespace StandinForum
