/*
 * Renders text as a QR code: libqrencode encodes it, and each dark module is painted as a
 * rectangle that QrModuleGeometry places using the shorter side of the image.
 */
#include "qrcodeimage.h"

#include "qrmodulegeometry.h"

#include <QDebug>
#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {
// Lets unique_ptr release the QRcode with QRcode_free on every return path.
struct QrCodeFree
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};
} // namespace

QImage makeQRcode(const QString &text, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // Filled black first, so an image QPainter cannot open stays black; otherwise it is painted
    // white before encoding.
    image.fill(Qt::black);
    QPainter painter;
    if (!painter.begin(&image)) {
        qDebug() << "QR code: cannot paint on an image of" << size;
        return image;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(image.rect());

    // Version 1 is the least the library uses: it moves up to the smallest
    // version that holds the data.
    const std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeString(text.toUtf8().constData(), 1, QR_ECLEVEL_H, QR_MODE_8, 1));
    if (!code) {
        qDebug() << "QR code: the text cannot be encoded";
        return image;
    }

    painter.setBrush(Qt::black);
    const int modules = code->width;
    const int side = qMin(size.width(), size.height());
    for (int row = 0; row < modules; ++row) {
        for (int column = 0; column < modules; ++column) {
            // Bit 0 of each byte marks a dark module.
            if (code->data[row * modules + column] & 0x01)
                painter.drawRect(QrModuleGeometry::moduleRect(row, column, modules, side));
        }
    }
    return image;
}
