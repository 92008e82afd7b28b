#pragma once

#include <QString>

// A byte count as "1.50 KB": two decimals, one space, unit B, KB, MB or GB in
// steps of 1024 (GB is the largest). 0 or less gives "0.00 B".
QString formatByteSize(qint64 bytes);
