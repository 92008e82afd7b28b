/*
 * Loads the account list. load() reads the file and hands its bytes to parse(), which checks every
 * line before it replaces the stored users, so a failed load keeps the previous list. find() and
 * first() return pointers into that list.
 */
#include "userlist.h"

#include <QFile>
#include <QRegularExpression>

bool UserList::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the users file %1: %2").arg(path, file.errorString());
        return false;
    }
    return parse(file.readAll());
}

bool UserList::parse(const QByteArray &text)
{
    static const QRegularExpression md5(QStringLiteral("^[0-9a-fA-F]{32}$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QList<User> users;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // Lines are split on LF and one trailing CR is dropped, so CRLF files work. A line that
        // starts with spaces and then "#" is not skipped and is checked as a record.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // "ann\t<32 hex>\t42\tAnn" passes. An empty name, a 31-digit hash or the uid "4a" fails.
        // The display name may be empty.
        if (fields.size() != 4 || fields.at(0).isEmpty() || !md5.match(fields.at(1)).hasMatch()
            || !digits.match(fields.at(2)).hasMatch()) {
            m_error = QStringLiteral("users file line %1: expected name, md5 of the password (32 hex digits), "
                                     "uid (digits) and display name separated by tabs")
                          .arg(i + 1);
            return false;
        }
        // The hash is stored in lower case, so an upper-case hash in the file still matches
        // lower-case text.
        users.append({fields.at(0), fields.at(1).toLower(), fields.at(2), fields.at(3)});
    }
    // The list is replaced only after every line has passed. Duplicate names are kept in file
    // order, and find() returns the first of them.
    m_users = users;
    m_error.clear();
    return true;
}

const UserList::User *UserList::find(const QString &name) const
{
    for (const User &user : m_users) {
        if (user.name == name)
            return &user;
    }
    return nullptr;
}
