#pragma once

#include "repoproject.h"

#include <QStringList>
#include <QVector>

class QByteArray;

// The XML manifest of a manifest repository (default.xml), read as the
// standard manifest format has it:
//   <remote name fetch [revision]>, <default remote revision upstream
//   dest-branch>, <project name path groups remote revision upstream
//   dest-branch>;
//   <include name [groups] [revision]>: another file of the manifest
//   checkout, read in its place; its projects also get its groups, and its
//   revision where they give none. Nested includes are read too, each file
//   once; a name that leaves the checkout, or a cycle, refuses the manifest;
//   <remove-project name and/or path [optional] [base-rev]>: drops every
//   project declared so far that matches all the attributes given; one may
//   be declared again afterwards;
//   <extend-project name [path] [dest-path] [groups] [revision] [remote]
//   [upstream] [dest-branch] [base-rev]>: adds groups to the matching
//   projects, replaces what else it gives, and dest-path moves the project.
// Local manifests are read after the main one, as if the main one ended
// with them; their projects get the group "local::<file name without .xml>".
//
// A project's <copyfile> and <linkfile> are not carried out; they are kept
// on the project (RepoProject::skippedElements) for the warning. What would
// change which projects there are, where they go or what they check out and
// is not read here (<submanifest>, a <project> inside a project) refuses the
// manifest; elements that change none of that (notice, annotations, hooks,
// superproject, contact and server information) and elements the format
// does not know are ignored, as the standard ignores them.
//
// Every project name and path, remote name, revision and address is checked
// (RepoPathCheck; no checkout goes into a hidden folder), and none may hold
// the separator of `list` lines; one bad
// value refuses the whole manifest, so nothing is ever half-synced from a
// manifest that tries to write outside the workspace. The checks run on the
// projects as they stand after every include, removal and extension.
class RepoManifest
{
public:
    // Larger manifest files are refused unread, and so is a manifest whose
    // files (the main one, what it includes, the local manifests) hold more
    // together: a manifest is read whole at every command, and real ones
    // hold a few hundred kilobytes.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    static constexpr qint64 kMaxTotalSize = kMaxFileSize;
    // The group a local manifest's projects get, followed by its file name
    // without ".xml".
    static constexpr char kLocalGroupPrefix[] = "local::";

    // manifestUrl is the address the manifest repository was fetched from;
    // relative fetch values (".", "..") are resolved against it. A manifest
    // from a network address may not name local ones (file://, a path):
    // only one fetched from this computer may fetch from it.
    // includeRoot is the manifest checkout, whose files <include> names,
    // relative to its top; without one every <include> is refused.
    bool parse(const QByteArray &xml, const QString &manifestUrl, const QString &includeRoot = QString());
    // The manifest file at filePath (in the top of the manifest checkout,
    // which includes are read from), then each local manifest file in the
    // order given.
    bool load(const QString &filePath, const QString &manifestUrl,
              const QStringList &localManifests = QStringList());

    // The local manifests in folder as they are read: its "*.xml" files, by
    // file name. False when the folder is there but cannot be listed.
    static bool localManifestFiles(const QString &folder, QStringList *files);

    // In document order (included files in their place, local manifests
    // last), removed projects left out.
    const QVector<RepoProject> &projects() const { return m_projects; }
    // Indexes into projects(), ordered by path (projects of one path, which
    // a parsed manifest never has, in document order).
    const QVector<int> &pathOrder() const { return m_pathOrder; }
    QString errorString() const { return m_error; }

    // Projects whose name or path equals key (a trailing "/" ignored).
    QVector<RepoProject> find(const QString &key) const;

private:
    struct Document
    {
        QString key; // the file's canonical path; empty for text given as such
        QByteArray data;
        QString label; // how messages name it; empty for the main manifest
        QString localGroup;
    };
    bool read(const QVector<Document> &documents, const QString &manifestUrl, const QString &includeRoot);
    bool fail(const QString &message);

    QVector<RepoProject> m_projects;
    QVector<int> m_pathOrder;
    QString m_error;
};

// Resolves a remote's fetch value against the manifest address the way
// multi-repository tools do (RFC 3986 relative references, scp-like
// "user@host:path" addresses included). The result has no trailing "/".
QString resolveFetchUrl(const QString &manifestUrl, const QString &fetch);
