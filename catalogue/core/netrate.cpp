/*
 * Sums per-interface receive differences between two readings and formats bytes per second as
 * label text.
 */
#include "netrate.h"

#include "formatbytesize.h"

#include <limits>

namespace NetRate {

quint64 receivedBetween(const NetCounters &before, const NetCounters &after, Loopback loopback)
{
    quint64 sum = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (loopback == Loopback::Skip && it.key() == QLatin1String(kLoopbackInterface))
            continue;
        const auto old = before.constFind(it.key());
        if (old == before.cend())
            continue;
        // Example: eth0 at 1000 then 1500 adds 500; at 1500 then 200, an interface made anew, adds
        // 200.
        sum += it.value() >= old.value() ? it.value() - old.value() : it.value();
    }
    return sum;
}

QString rateText(quint64 bytesPerSecond)
{
    // Clamped before the cast to qint64, which formatByteSize takes, so a huge rate cannot turn
    // negative.
    constexpr quint64 kLargest = quint64(std::numeric_limits<qint64>::max());
    return QStringLiteral("%1/s").arg(formatByteSize(qint64(qMin(bytesPerSecond, kLargest))));
}

} // namespace NetRate
