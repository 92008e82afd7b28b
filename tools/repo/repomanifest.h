#pragma once

#include "repoproject.h"

#include <QVector>

class QByteArray;

// The XML manifest of a manifest repository (default.xml): <remote name
// fetch [revision]>, <default remote revision>, <project name path groups
// remote revision>. Other elements (notice, manifest-server, project
// children such as annotations) are ignored; <include> is refused because
// silently dropping its projects would be worse.
//
// Every project name and path, remote name, revision and address is checked
// (RepoPathCheck), and none may hold the separator of `list` lines; one bad
// value refuses the whole manifest, so nothing is ever half-synced from a
// manifest that tries to write outside the workspace.
class RepoManifest
{
public:
    // Larger manifest files are refused unread: a manifest is read whole at
    // every command, and real ones hold a few hundred kilobytes.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    // manifestUrl is the address the manifest repository was fetched from;
    // relative fetch values (".", "..") are resolved against it.
    bool parse(const QByteArray &xml, const QString &manifestUrl);
    bool load(const QString &filePath, const QString &manifestUrl);

    // In document order.
    const QVector<RepoProject> &projects() const { return m_projects; }
    // Indexes into projects(), ordered by path (projects of one path, which
    // a parsed manifest never has, in document order).
    const QVector<int> &pathOrder() const { return m_pathOrder; }
    QString errorString() const { return m_error; }

    // Projects whose name or path equals key (a trailing "/" ignored).
    QVector<RepoProject> find(const QString &key) const;

private:
    bool fail(const QString &message);

    QVector<RepoProject> m_projects;
    QVector<int> m_pathOrder;
    QString m_error;
};

// Resolves a remote's fetch value against the manifest address the way
// multi-repository tools do (RFC 3986 relative references, scp-like
// "user@host:path" addresses included). The result has no trailing "/".
QString resolveFetchUrl(const QString &manifestUrl, const QString &fetch);

