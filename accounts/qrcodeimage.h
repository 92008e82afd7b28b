#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The text's UTF-8 bytes as a QR code (error correction H, the smallest
// version that holds them) in a 32-bit RGB image of the given size: black
// modules on white, filling the image from edge to edge with no quiet zone
// (the caller paints a white margin around it). In an image that is not square
// the code stays square, in the top-left corner, as wide as the shorter side.
// When the text cannot be encoded (empty, or too long for any version) the
// image is white; an image that cannot be painted on (an empty size) stays
// black.
QImage makeQRcode(const QString &text, const QSize &size);
