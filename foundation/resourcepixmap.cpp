/*
 * Calls initKorvanResources, then reads the resource through a QImageReader fixed to PNG. A failed
 * read logs a debug line and gives a null pixmap.
 */
#include "resourcepixmap.h"

#include "appenvironment.h"

#include <QDebug>
#include <QImage>
#include <QImageReader>

namespace {
constexpr char kFormat[] = "png";
}

QPixmap resourcePixmap(const char *path)
{
    initKorvanResources();
    QImageReader reader(QString::fromLatin1(path), kFormat);
    // With detection off, the reader never consults the other format plugins.
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        qDebug() << "cannot read the picture" << path << reader.errorString();
    return QPixmap::fromImage(image);
}
