#pragma once

#include <QPixmap>

// A PNG picture of the program's own resources (":/resources/images/...").
// Read as PNG, which Qt decodes itself: QPixmap(path) and QIcon(path) first
// offer the file to every image plugin installed (GIF, ICO, JPEG, ...),
// loading each of them and its libraries, before Qt's own PNG reader takes
// it. A null pixmap when the resource is missing or not a PNG.
QPixmap resourcePixmap(const char *path);
