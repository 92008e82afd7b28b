#pragma once

#include "netcountersource.h"

#include <QByteArray>

// The receive counters of the Linux kernel's interface table, /proc/net/dev.
// The kernel keeps them as unsigned long, so they are 64-bit on 64-bit
// systems.
class ProcNetDevSource : public NetCounterSource
{
public:
    static constexpr char kDefaultPath[] = "/proc/net/dev";

    explicit ProcNetDevSource(QString path = QString::fromLatin1(kDefaultPath));
    bool read(NetCounters *counters) override;

    // The table's text: two header lines, then one line per interface,
    // "name: rx-bytes rx-packets ...". Lines without a name and a numeric
    // first counter (the headers among them) are skipped.
    static NetCounters parse(const QByteArray &text);

private:
    QString m_path;
};
