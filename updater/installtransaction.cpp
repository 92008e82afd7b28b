#include "installtransaction.h"

#include "folderops.h"
#include "safefile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kJournalName[] = "journal";
constexpr char kJournalDraftName[] = "journal.new";
constexpr char kNewFolder[] = "new/";
constexpr char kOldFolder[] = "old/";
// A journal names every file of a package once; a package holds at most
// 2 GiB, so this leaves room for millions of entries.
constexpr qint64 kMaxJournalBytes = 256 * 1024 * 1024;
// Folders made for the package get this first; their entry's mode follows
// once every file is in place.
constexpr mode_t kNewFolderMode = 0777;

QString staged(const QString &path)
{
    return QLatin1String(kNewFolder) + path;
}

QString kept(const QString &path)
{
    return QLatin1String(kOldFolder) + path;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

using FolderOps::Descriptor;

} // namespace

InstallTransaction::InstallTransaction(const InstallationFolder &installation, int stagingFd,
                                       const InstallJournal &journal)
    : m_installation(installation)
    , m_stagingFd(stagingFd)
    , m_journal(journal)
{
}

bool InstallTransaction::writeJournal(InstallJournal::Phase phase)
{
    m_journal.phase = phase;
    const QString draft = QLatin1String(kJournalDraftName);
    if (::unlinkat(m_stagingFd, kJournalDraftName, 0) != 0 && errno != ENOENT)
        return fail(QStringLiteral("cannot write the journal: %1").arg(SafeFile::errorText(errno)));
    if (!FolderOps::writeSynced(m_stagingFd, draft, journalText(m_journal))
        || ::renameat(m_stagingFd, kJournalDraftName, m_stagingFd, kJournalName) != 0
        || !FolderOps::syncFolder(m_stagingFd))
        return fail(QStringLiteral("cannot write the journal: %1").arg(SafeFile::errorText(errno)));
    return true;
}

bool InstallTransaction::isStaged(const QString &path) const
{
    return FolderOps::exists(m_stagingFd, staged(path));
}

bool InstallTransaction::syncFolders(const QSet<QString> &folders)
{
    bool synced = true;
    for (const QString &folder : folders) {
        QString why;
        const Descriptor fd(m_installation.openFolder(folder, &why));
        if (fd.fd() >= 0) {
            if (FolderOps::syncFolder(fd.fd()))
                continue;
            why = SafeFile::errorText(errno);
        }
        if (synced)
            fail(QStringLiteral("cannot sync the folder %1: %2").arg(target(folder), why));
        synced = false;
    }
    return synced;
}

bool InstallTransaction::moveIntoPlace()
{
    // Every folder whose entries change, synced once the renames are done.
    QSet<QString> changedFolders;
    for (const InstallJournal::Folder &folder : qAsConst(m_journal.folders)) {
        const QString path = target(folder.path);
        QString name;
        QString why;
        const Descriptor parent(m_installation.openParent(folder.path, &name, &why));
        if (parent.fd() < 0)
            return fail(QStringLiteral("cannot create the folder %1: %2").arg(path, why));
        if (::mkdirat(parent.fd(), native(name).constData(), kNewFolderMode) != 0
            && !(errno == EEXIST && FolderOps::isFolder(parent.fd(), name)))
            return fail(QStringLiteral("cannot create the folder %1: %2").arg(path, SafeFile::errorText(errno)));
        changedFolders.insert(InstallationFolder::parentOf(folder.path));
    }
    for (const InstallJournal::File &file : qAsConst(m_journal.files)) {
        if (!isStaged(file.path))
            continue; // moved by the run that was cut off
        const QString path = target(file.path);
        QString name;
        QString why;
        const Descriptor parent(m_installation.openParent(file.path, &name, &why));
        if (parent.fd() < 0)
            return fail(QStringLiteral("cannot move %1 into place: %2").arg(path, why));
        if (::renameat(m_stagingFd, native(staged(file.path)).constData(), parent.fd(), native(name).constData()) != 0)
            return fail(QStringLiteral("cannot move %1 into place: %2").arg(path, SafeFile::errorText(errno)));
        changedFolders.insert(InstallationFolder::parentOf(file.path));
    }
    if (!syncFolders(changedFolders))
        return false;
    // A folder's owner may always list, change and enter it: a package that
    // locked one would stop the next update.
    for (const InstallJournal::Folder &folder : qAsConst(m_journal.folders)) {
        if (folder.mode < 0)
            continue;
        QString why;
        const Descriptor fd(m_installation.openFolder(folder.path, &why));
        if (fd.fd() >= 0)
            ::fchmod(fd.fd(), mode_t(folder.mode) | S_IRWXU);
    }
    return writeJournal(InstallJournal::Phase::Complete);
}

bool InstallTransaction::canFinish() const
{
    for (const InstallJournal::File &file : m_journal.files) {
        if (isStaged(file.path)) {
            if (!FolderOps::contentIs(m_stagingFd, staged(file.path), file.size, file.crc))
                return false;
            continue;
        }
        QString name;
        QString why;
        const Descriptor parent(m_installation.openParent(file.path, &name, &why));
        if (parent.fd() < 0 || !FolderOps::contentIs(parent.fd(), name, file.size, file.crc))
            return false;
    }
    return true;
}

bool InstallTransaction::rollBack()
{
    // Should the journal not take the phase, a later run still finds every
    // step below undone or done, never half done.
    if (!writeJournal(InstallJournal::Phase::RollingBack))
        qWarning("%s", qUtf8Printable(m_error));

    QSet<QString> changedFolders;
    bool restored = true;
    for (auto it = m_journal.files.crbegin(); it != m_journal.files.crend(); ++it) {
        if (isStaged(it->path))
            continue; // never moved: the installation still has its own
        if (it->kept && !FolderOps::exists(m_stagingFd, kept(it->path)))
            continue; // put back already
        const QString path = target(it->path);
        QString name;
        QString why;
        const Descriptor parent(m_installation.openParent(it->path, &name, &why));
        if (it->kept) {
            if (parent.fd() < 0
                || ::renameat(m_stagingFd, native(kept(it->path)).constData(), parent.fd(), native(name).constData())
                       != 0) {
                restored = false;
                fail(QStringLiteral("cannot put %1 back: %2")
                         .arg(path, parent.fd() < 0 ? why : SafeFile::errorText(errno)));
                qWarning("%s", qUtf8Printable(m_error));
                continue;
            }
        } else {
            if (parent.fd() < 0) {
                // A folder that is gone took the file with it (a rollback
                // that was cut off in turn removes the folders it made).
                if (errno != ENOENT)
                    qWarning("cannot remove %s: %s", qUtf8Printable(path), qUtf8Printable(why));
                continue;
            }
            // Only what the install put there goes.
            if (!FolderOps::contentIs(parent.fd(), name, it->size, it->crc))
                continue;
            if (::unlinkat(parent.fd(), native(name).constData(), 0) != 0 && errno != ENOENT) {
                qWarning("cannot remove %s: %s", qUtf8Printable(path), qUtf8Printable(SafeFile::errorText(errno)));
                continue;
            }
        }
        changedFolders.insert(InstallationFolder::parentOf(it->path));
    }
    for (auto it = m_journal.folders.crbegin(); it != m_journal.folders.crend(); ++it) {
        QString name;
        QString why;
        const Descriptor parent(m_installation.openParent(it->path, &name, &why));
        // A folder that holds anything else stays, as does one reached
        // through a link.
        if (parent.fd() >= 0 && ::unlinkat(parent.fd(), native(name).constData(), AT_REMOVEDIR) == 0)
            changedFolders.insert(InstallationFolder::parentOf(it->path));
    }
    // Durable as far as it goes; a step that is not is done again by the
    // next run.
    const QString error = m_error;
    if (!syncFolders(changedFolders))
        qWarning("%s", qUtf8Printable(m_error));
    m_error = error;
    return restored;
}

bool InstallTransaction::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

bool removeJournal(int stagingFd)
{
    return (::unlinkat(stagingFd, kJournalName, 0) == 0 || errno == ENOENT) && FolderOps::syncFolder(stagingFd);
}

bool readJournal(int stagingFd, InstallJournal *journal, QString *unreadable)
{
    unreadable->clear();
    if (!FolderOps::exists(stagingFd, QLatin1String(kJournalName)))
        return false;
    QByteArray text;
    if (!FolderOps::readAll(stagingFd, QLatin1String(kJournalName), kMaxJournalBytes, &text))
        *unreadable = QStringLiteral("cannot read the journal: %1").arg(SafeFile::errorText(errno));
    else if (!parseJournal(text, journal))
        *unreadable = QStringLiteral("the journal is damaged");
    return unreadable->isEmpty();
}
