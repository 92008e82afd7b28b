#pragma once

#include <cstdio>
#include <time.h>

// Prints "first-paint <ns>": the processor time, in nanoseconds, that the
// whole process (all its threads) has used since it was started. A start-up
// probe prints it at its first paint, so bench_startup can set the work done
// from exec to the first frame beside the wall-clock time, which on a busy
// machine also counts the waits for a processor.
inline void printFirstPaint()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    std::printf("first-paint %lld\n", static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
    std::fflush(stdout);
}
