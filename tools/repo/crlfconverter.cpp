#include "crlfconverter.h"

QByteArray CrlfConverter::convert(const QByteArray &chunk)
{
    QByteArray result;
    result.reserve(chunk.size() + chunk.count('\n'));
    for (const char c : chunk) {
        if (c == '\n' && !m_lastWasCr)
            result.append('\r');
        result.append(c);
        m_lastWasCr = (c == '\r');
    }
    return result;
}
