/*
 * Formats a byte count in the largest binary unit, up to GB, that the count reaches.
 */
#include "formatbytesize.h"

QString formatByteSize(qint64 bytes)
{
    constexpr double kKilo = 1024.0;
    constexpr double kMega = kKilo * 1024.0;
    constexpr double kGiga = kMega * 1024.0;

    const double v = double(bytes);
    double shown = 0;
    const char *unit = "B";
    if (v <= 0) {
        shown = 0;
    } else if (v < kKilo) {
        shown = v;
    } else if (v < kMega) {
        // 1536 bytes is at least 1024 and under 1048576, so 1536 / 1024 = 1.5 gives "1.50 KB".
        shown = v / kKilo;
        unit = "KB";
    } else if (v < kGiga) {
        shown = v / kMega;
        unit = "MB";
    } else {
        shown = v / kGiga;
        unit = "GB";
    }
    return QStringLiteral("%1 %2").arg(QString::number(shown, 'f', 2), QLatin1String(unit));
}
