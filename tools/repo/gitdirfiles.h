#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The few files of a git directory the tool reads and writes itself instead
// of starting git for them: each git process costs more than the work it
// would do here. Everything else (fetching, checking out, anything that
// touches objects or the index) stays with git.
//
// The readers answer only what they can answer for certain; an empty result
// means "ask git", never "does not exist".
namespace GitDirFiles {

// A full object id as git writes it: 40 (SHA-1) or 64 (SHA-256) lowercase
// hexadecimal digits.
bool isObjectId(QStringView value);
bool isObjectId(const QByteArray &value);

// The branch HEAD names, as `git symbolic-ref --short HEAD` prints it for a
// local branch ("master" for "ref: refs/heads/master"); empty when HEAD is
// anything else (detached, a link, missing).
QString headBranch(const QString &gitDir);

// The object id that refName ("refs/...") holds, from its loose file or
// else from packed-refs; empty when it is neither (or is symbolic).
QString refValue(const QString &gitDir, const QString &refName);

// Whether `git maintenance run --auto` may find work in gitDir, by the
// thresholds git uses without configuration: more than 6,700 loose objects
// (estimated from the folder "17" as git estimates them) or more than 50
// packs. Lets the tool run git's maintenance only then, instead of at every
// fetch.
bool maintenanceMayBeDue(const QString &gitDir);

// Whether dir holds everything the writers below make: HEAD naming a ref or
// a commit, refs/, objects/ (or the link to it) and a config whose core
// section is whole. One whose making was broken off (a full disk) lacks some.
bool isComplete(const QString &dir);

// A bare repository at dir with what `git init --bare` writes that git
// needs: HEAD, config (file mode and case probed as git probes them),
// objects/, refs/. Files that exist are kept. False on any failure, with
// *error naming the file and the system's reason; a file whose writing
// failed is removed, the rest is left for the caller.
bool createBareRepository(const QString &dir, QString *error);

// A git directory for a separate work tree (core.bare false) whose objects
// are a symbolic link to objectsTarget (relative to gitDir) and whose config
// already names the remote: the state `git init --bare`, `git config
// core.bare false`, replacing objects with the link and `git remote add`
// leave, in one step. gitDir must not exist yet; on failure (*error as
// above) whatever was made is left for the caller to remove.
bool createLinkedGitDir(const QString &gitDir, const QString &objectsTarget, const QString &remote,
                        const QString &url, QString *error);

} // namespace GitDirFiles
