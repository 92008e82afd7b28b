#pragma once

#include <QRectF>

// Where a QR code's modules land in a square image: the code fills the image
// from edge to edge, no quiet zone, each module imageWidth / modules pixels
// wide (a real number, so the last module ends exactly at the edge).
namespace QrModuleGeometry {

qreal moduleSize(int modules, int imageWidth);
// The module in row, column of a code `modules` wide.
QRectF moduleRect(int row, int column, int modules, int imageWidth);

} // namespace QrModuleGeometry
