#pragma once

#include "democatalogue.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The source tree of one demo project: a README and a few files fitting its
// kind, and for images and tools a payload of incompressible bytes (the same
// bytes on every run, so a second set-up commits nothing), which makes a
// download last long enough for its progress and speed to show.
namespace DemoProjectFiles {

// Relative file path -> content. small: payloads of 64 KiB instead of
// blobMiB (for tests).
QMap<QString, QByteArray> files(const DemoCatalogue::Project &project, bool small);

} // namespace DemoProjectFiles
