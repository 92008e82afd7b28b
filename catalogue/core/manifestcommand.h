#pragma once

#include <QString>
#include <QStringList>

// The command lines of the repository tool that create or update the manifest
// checkout (.repo/manifests/ in the workspace root).
namespace ManifestCommand {

// Brings an existing checkout up to date.
QStringList syncArguments();

// Creates the checkout from the repository at url, branch branch. Empty when
// either value starts with "-": the tool would read it as an option.
QStringList initArguments(const QString &url, const QString &branch);

} // namespace ManifestCommand
