/*
 * Builds the temporary folders the uninstaller tests run in: an installation folder and a sibling
 * outside folder under one QTemporaryDir, static helpers that fill them, and entries() to list
 * what remains for before-and-after comparisons. The destructor body unlocks every folder first,
 * and the QTemporaryDir member is destroyed only afterwards, so its removal meets writable
 * folders.
 */
#include "fixturetree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Makes every missing folder above path; a parent that already exists still counts as success.
bool makeParent(const QString &path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

// Owner rwx on every folder below dir (links not followed), so that
// QTemporaryDir can remove what a test made read-only.
void unlockFolders(const QString &dir)
{
    QDirIterator it(dir, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The iterator yields only what lies below dir, so dir itself is unlocked here.
    QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ReadOwner
                                   | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    while (it.hasNext()) {
        const QString path = it.next();
        // Changing permissions through a link would change its target, which may lie outside the
        // temporary folder.
        if (!it.fileInfo().isSymLink())
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner
                                            | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

} // namespace

FixtureTree::FixtureTree()
{
    // The canonical form resolves any link in the temporary path, so the paths built here match
    // the ones the code under test resolves.
    const QString base = QFileInfo(m_temp.path()).canonicalFilePath();
    m_root = base + QStringLiteral("/Korvan 安装");
    m_outside = base + QStringLiteral("/outside");
    QDir().mkpath(m_root);
    QDir().mkpath(m_outside);
}

FixtureTree::~FixtureTree()
{
    unlockFolders(m_temp.path());
}

bool FixtureTree::isValid() const
{
    return m_temp.isValid() && QFileInfo(m_root).isDir() && QFileInfo(m_outside).isDir();
}

QString FixtureTree::root() const
{
    return m_root;
}

QString FixtureTree::outside() const
{
    return m_outside;
}

QString FixtureTree::path(const QString &relative) const
{
    return m_root + QLatin1Char('/') + relative;
}

bool FixtureTree::addFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return makeParent(path) && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool FixtureTree::addFolder(const QString &path)
{
    return QDir().mkpath(path);
}

bool FixtureTree::addLink(const QString &path, const QString &target)
{
    return makeParent(path) && QFile::link(target, path);
}

QStringList FixtureTree::entries(const QString &dir)
{
    QStringList result;
    const QDir base(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        result << base.relativeFilePath(it.next());
    result.sort();
    return result;
}
