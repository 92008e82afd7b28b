#pragma once

#include <QString>
#include <QStringList>

// One project of a manifest, with every value resolved: the remote's address
// joined with the name, the revision from the project, its remote or the
// default, and the groups as declared.
struct RepoProject
{
    QString name;     // repository name; object store .repo/project-objects/<name>.git
    QString path;     // checkout under the workspace root; git dir .repo/projects/<path>.git
    QString remote;   // remote name, used for the remote-tracking refs
    QString fetch;    // the remote's resolved fetch address, shared by its projects
    QString revision; // branch, tag, "refs/..." or commit id
    QStringList groups;
    // Kept as the manifest gives them (from the project, an <extend-project>
    // or <default>); a sync fetches every branch, so neither changes what it
    // checks out.
    QString upstream;   // the ref a commit-id revision is found on
    QString destBranch; // where changes would be uploaded
    // The project's <copyfile> and <linkfile> elements as written, which the
    // tool does not carry out; a command that handles the project warns of
    // each.
    QStringList skippedElements;

    // Declared groups plus the implicit ones every project has: "all",
    // "name:<name>", "path:<path>", and "default" unless declared "notdefault".
    QStringList effectiveGroups() const;
    // Whether group is one of effectiveGroups(), without building the list
    // (`list -g` asks it of every project).
    bool hasGroup(const QString &group) const;

    // Fetch address of the repository: fetch joined with the name by "/" (or
    // directly after the ":" of a bare scp-like host). Built when asked, not
    // kept: a listing of thousands of projects writes it straight out.
    QString url() const;
    void appendUrl(QString *text) const;
    // The same written at out, which has room for urlSize() characters.
    int urlSize() const;
    void writeUrl(QChar *out) const;

    // A groups value as manifests and `list -g` write it: names separated by
    // commas and/or blanks.
    static QStringList splitGroups(const QString &value);
};
