#include "crlfconverter.h"

#include <cstring>

QByteArray CrlfConverter::convert(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return chunk;
    // Output is written in large pieces of lines that mostly end in CR LF
    // already: find the first lone LF by memchr, not a byte at a time.
    const char *begin = chunk.constData();
    const char *end = begin + chunk.size();
    const char *lone = begin;
    while ((lone = static_cast<const char *>(std::memchr(lone, '\n', size_t(end - lone))))
           && (lone > begin ? lone[-1] == '\r' : m_lastWasCr))
        ++lone;
    if (!lone) { // lines that end in CR LF already: nothing to copy
        m_lastWasCr = chunk.endsWith('\r');
        return chunk;
    }
    QByteArray result;
    result.reserve(chunk.size() + chunk.count('\n'));
    int copied = 0;
    for (int at = chunk.indexOf('\n'); at >= 0; at = chunk.indexOf('\n', at + 1)) {
        const bool afterCr = at > 0 ? chunk.at(at - 1) == '\r' : m_lastWasCr;
        if (afterCr)
            continue;
        result.append(chunk.constData() + copied, at - copied).append("\r\n", 2);
        copied = at + 1;
    }
    result.append(chunk.constData() + copied, chunk.size() - copied);
    m_lastWasCr = chunk.endsWith('\r');
    return result;
}
