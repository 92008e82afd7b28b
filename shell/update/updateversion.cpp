/*
 * Turns dotted version texts into one comparable 32-bit number and gives the running program's own
 * version the same way.
 */
#include "updateversion.h"

#include "programversion.h"

#include <QStringList>

namespace {
constexpr int kMinimumParts = 3;
constexpr int kBitsPerPart = 8;
constexpr int kWordBits = 32;
} // namespace

quint32 versionNumber(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < kMinimumParts)
        return 0;
    quint32 number = 0;
    const int last = parts.size() - 1;
    for (int i = 0; i <= last; ++i) {
        const quint32 part = quint32(parts.at(i).toInt());
        // (last - i) may be large for long texts; the shift count stays below 32.
        const quint32 shift = quint32(kBitsPerPart) * quint32(last - i) % kWordBits;
        number |= part << shift;
    }
    return number;
}

quint32 ownVersionNumber()
{
    return versionNumber(applicationVersionText());
}
