#include "crlfconverter.h"

QByteArray CrlfConverter::convert(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return chunk;
    int lone = chunk.indexOf('\n');
    while (lone >= 0 && (lone > 0 ? chunk.at(lone - 1) == '\r' : m_lastWasCr))
        lone = chunk.indexOf('\n', lone + 1);
    if (lone < 0) { // lines that end in CR LF already: nothing to copy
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
