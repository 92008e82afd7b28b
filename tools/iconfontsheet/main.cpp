// Renders every glyph of the icon font through IconHelper, as the program
// draws them: large in a framed square (the frame is the rectangle the glyph
// is centred in), then at the small sizes buttons use, then its code point and
// name. Runs without a display on the offscreen platform.

#include "iconglyphs.h"
#include "iconhelper.h"
#include "palette.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {
constexpr int kColumns = 5;
constexpr int kCellWidth = 250;
constexpr int kCellHeight = 112;
constexpr int kLargeBox = 64;
constexpr int kLargePixels = 56;
constexpr int kSmallSizes[] = {24, 16, 12};
const QString kGlyphColour = QLatin1String(Palette::kText);
const QColor kBackground(0x25, 0x25, 0x26);
const QColor kFrame(0x55, 0x55, 0x55);
const QColor kLabel(0xae, 0xbf, 0xc5);
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("iconfont.png");

    IconHelper *icons = IconHelper::instance();
    const int count = int(std::size(Glyph::kNamed));
    const int rows = (count + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCellWidth, rows * kCellHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(kBackground);

    QPainter painter(&sheet);
    QFont labelFont = painter.font();
    labelFont.setPixelSize(12);
    for (int i = 0; i < count; ++i) {
        const Glyph::NamedGlyph &entry = Glyph::kNamed[i];
        const QPoint origin((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight);
        const QRect large(origin + QPoint(10, 10), QSize(kLargeBox, kLargeBox));
        painter.setPen(kFrame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(large.adjusted(0, 0, -1, -1));
        icons->drawGlyph(&painter, kGlyphColour, QChar(entry.code), kLargePixels, large);

        int x = large.right() + 12;
        for (int size : kSmallSizes) {
            const QRect small(x, large.top(), size, size);
            icons->drawGlyph(&painter, kGlyphColour, QChar(entry.code), size, small);
            x += size + 10;
        }

        painter.setFont(labelFont);
        painter.setPen(kLabel);
        const QRect label(large.right() + 12, large.top() + 30, kCellWidth - kLargeBox - 30, 40);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QStringLiteral("U+%1\n%2").arg(entry.code, 4, 16, QLatin1Char('0')).toUpper()
                             .arg(QLatin1String(entry.name)));
    }
    painter.end();

    QTextStream err(stderr);
    if (icons->family() != QLatin1String("iconfont"))
        err << "warning: the icon font did not load (family " << icons->family() << ")\n";
    // Only greys: an indexed picture keeps them all at a quarter of the size.
    const QImage indexed = sheet.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (!indexed.save(output)) {
        err << "cannot write " << output << "\n";
        return 1;
    }
    err << output << ": " << count << " glyphs\n";
    return 0;
}
