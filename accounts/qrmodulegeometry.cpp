#include "qrmodulegeometry.h"

namespace QrModuleGeometry {

qreal moduleSize(int modules, int imageWidth)
{
    // No modules gives 0 rather than a division by zero. 25 modules in 100 pixels gives 4.0, so
    // row 2, column 3 starts at (12, 8).
    return modules > 0 ? qreal(imageWidth) / modules : 0;
}

QRectF moduleRect(int row, int column, int modules, int imageWidth)
{
    const qreal size = moduleSize(modules, imageWidth);
    return QRectF(column * size, row * size, size, size);
}

} // namespace QrModuleGeometry
