#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A temporary installation directory ("Korvan 安装", a name with a space and
// non-ASCII letters) beside a folder that stands for everything outside it.
// Paths are canonical, as the uninstaller sees its own directory. Every entry
// is made writable again before removal, so a failed test leaves nothing.
class FixtureTree
{
public:
    FixtureTree();
    ~FixtureTree();

    bool isValid() const;
    QString root() const;
    QString outside() const;
    // An entry below the root ("lib/x.so").
    QString path(const QString &relative) const;

    // Parent folders are made as needed. Each returns whether it worked.
    static bool addFile(const QString &path, const QByteArray &content = "x");
    static bool addFolder(const QString &path);
    static bool addLink(const QString &path, const QString &target);

    // Every entry below dir, hidden ones included and links not followed, as
    // paths relative to dir, sorted.
    static QStringList entries(const QString &dir);

private:
    QTemporaryDir m_temp;
    QString m_root;
    QString m_outside;
};
