#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Helpers shared by the fuzz targets. Each target is one
// LLVMFuzzerTestOneInput; libFuzzer calls it in the fuzz build, and the
// replay test (tst_fuzzreplay.cpp) calls it for every file of the target's
// corpus in the ordinary build.
namespace FuzzInput {

// The input as bytes, without a copy; valid for the call only.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

// Byte 0xFF splits the input into the chunks in which output arrives from a
// process. It never occurs in UTF-8, so every text stays reachable while the
// fuzzer also chooses where reads end (in the middle of a character too).
inline constexpr char kChunkSeparator = '\xff';

inline QList<QByteArray> chunks(const QByteArray &input)
{
    return input.split(kChunkSeparator);
}

// Stops the run when a parser breaks a promise its header makes: libFuzzer
// keeps the input as a crash, and the replay test fails on it.
inline void check(bool holds, const char *promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

} // namespace FuzzInput
