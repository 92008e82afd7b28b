#pragma once

#include <QString>

// The percentage that the repository tool prints while it fetches, as in
// "Receiving objects:  45% (9/20)": the number before the first "% (a/b)" of
// a line. -1 when the line carries none (or the number does not fit).
qint64 progressPercent(const QString &line);
