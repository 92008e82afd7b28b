#pragma once

#include "netcountersource.h"

#include <QString>

namespace NetRate {

// Traffic on the loopback interface never reaches the network, so it is no
// download unless the servers themselves run on this machine.
inline constexpr char kLoopbackInterface[] = "lo";
enum class Loopback { Skip, Count };

// Bytes received between two readings: the sum of each interface's own
// difference, over the interfaces present in both, loopback left out unless
// asked for, so an interface that comes or goes between the readings changes
// nothing. A counter that went down belongs to an interface made anew under
// the same name, and counts what it holds now.
quint64 receivedBetween(const NetCounters &before, const NetCounters &after, Loopback loopback = Loopback::Skip);

// A rate in bytes per second as the speed label shows it: "80.00 KB/s".
QString rateText(quint64 bytesPerSecond);

} // namespace NetRate
