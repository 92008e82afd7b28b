#pragma once

#include <QList>
#include <QString>

// The forum's accounts as the stand-in knows them, from a UTF-8 text file:
// one user a line, "name<TAB>md5-hex-of-password<TAB>uid<TAB>display name";
// lines starting with "#" and empty lines are skipped. The stand-in keeps
// only the hash, as the client sends only the hash.
class UserList
{
public:
    struct User
    {
        QString name;
        QString passwordMd5; // 32 lower-case hex digits
        QString uid;         // decimal digits
        QString displayName;
    };

    // Replaces the list with the file's users. False, with error() naming
    // the line, when the file cannot be read or a line is malformed.
    bool load(const QString &path);
    // Parses the file's text; the same rules as load().
    bool parse(const QByteArray &text);
    QString error() const { return m_error; }

    const QList<User> &users() const { return m_users; }
    // Exact, case-sensitive name match; nullptr when unknown.
    const User *find(const QString &name) const;
    const User *first() const { return m_users.isEmpty() ? nullptr : &m_users.first(); }

private:
    QList<User> m_users;
    QString m_error;
};
