#pragma once

#include <QMap>
#include <QString>

// Bytes received so far, by network interface name.
using NetCounters = QMap<QString, quint64>;

// Where the speed sampler (NetInfoThread) reads the receive counters from.
// read() runs on the sampler's thread, once per cycle.
class NetCounterSource
{
public:
    virtual ~NetCounterSource() = default;
    // False when the counters cannot be read at all this time.
    virtual bool read(NetCounters *counters) = 0;
};
