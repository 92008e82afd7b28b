#pragma once

#include <QString>

// Checks on values that come from a manifest (outside input) before any of
// them reaches the file system or a git command line. Each returns an empty
// string when the value is acceptable, else a short English reason.
namespace RepoPathCheck {

// A project name (or an included file's): relative, "/"-separated, inside the
// workspace and outside its metadata. Refused: empty, absolute (leading "/" or "\", a drive
// letter), a backslash, an empty, "." or ".." component, a first component
// ".repo", any ".git" component, a leading "-", control characters.
QString projectPathProblem(const QString &value);

// A project path, where its checkout goes: as projectPathProblem, and no
// component may start with "." either. A checkout in a hidden folder
// (".ssh", ".config/autostart", "a/.b") is what a manifest written to plant
// files would name; no real manifest does.
QString checkoutPathProblem(const QString &value);

// A revision (branch, tag, "refs/..." or commit id) or a remote name, as it
// goes into a ref name and a git argument: no leading "-", no blank, control
// character, "..", ":", "~", "^", "?", "*", "[", "\" or "@{".
QString revisionProblem(const QString &value);
QString remoteNameProblem(const QString &value); // a revision without "/"

// A fetch address: not empty, no leading "-", no control characters.
QString urlProblem(const QString &value);

// A place the tool would write for a project (a checkout, a git directory or
// an object store) against the installation the tool belongs to: refused
// when it is that folder, lies inside it or holds it, since a checkout there
// would replace the program and the tool themselves. Both absolute, cleaned
// and with links resolved; an empty installation (a tool that runs from no
// installation) refuses nothing.
QString installationProblem(const QString &place, const QString &installation);

// The workspace root (the folder the tool runs in) before init or sync
// writes anything there: refused when it is a protected folder
// (ProtectedFolders: the file-system root, a home folder or a folder above
// one, a system folder, each also where it is bind-mounted, or a folder in a
// hidden folder of a home). A workspace takes checkouts at whatever paths
// the manifest names, which in the home folder are the user's own .ssh, bin
// and .config/autostart, and in ~/.local its bin. The reason tells the user
// where to install instead.
QString workspaceProblem(const QString &root);

} // namespace RepoPathCheck
