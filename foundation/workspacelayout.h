#pragma once

#include <QByteArray>
#include <QString>

// The workspace root (the installation directory's parent) as the repository
// tool lays it out and the main program reads it:
//
//   .repo/manifests/                  the manifest checkout (default.xml, sys_groups/)
//   .repo/project-objects/<name>.git  a project's object store
//   .repo/projects/<path>.git         a project's git directory
//   <path>/                           a project's checkout, with a .git file
namespace WorkspaceLayout {
inline constexpr char kRepoDir[] = ".repo";
inline constexpr char kManifestsDir[] = "manifests";
inline constexpr char kManifestFile[] = "default.xml";
inline constexpr char kCatalogueDir[] = "sys_groups";
inline constexpr char kObjectsDir[] = "project-objects";
inline constexpr char kProjectsDir[] = "projects";
inline constexpr char kGitSuffix[] = ".git";
// The entry of a checkout (or any git working tree) that names its git directory.
inline constexpr char kGitDirName[] = ".git";
// The project name through which `sync` brings the manifest checkout up to date.
inline constexpr char kManifestProjectName[] = "zqd_resource_manifest";

// What the .git file of the checkout at path (relative to the workspace root,
// "/"-separated, no "." or ".." part) holds: "gitdir: " and the relative way
// from the checkout to .repo/projects/<path>.git, so the workspace can be
// moved as a whole. The tool writes it; the main program tells a nested
// project's checkout by it from a repository of the user's or a submodule.
QByteArray checkoutGitFile(const QString &path);
} // namespace WorkspaceLayout
