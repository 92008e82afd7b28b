#include "tasklog.h"

#include "progresspattern.h"

namespace {
constexpr QChar kCarriageReturn = QLatin1Char('\r');
constexpr QChar kLineFeed = QLatin1Char('\n');
} // namespace

void TaskLog::clear()
{
    *this = TaskLog();
}

QString TaskLog::line(int index) const
{
    if (index >= 0 && index < m_lines.size())
        return m_lines.at(index);
    return index == m_lines.size() ? m_openSegment : QString();
}

QString TaskLog::displayText() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + kLineFeed;
    if (!m_openSegment.isEmpty())
        text += m_openSegment + kLineFeed;
    return text;
}

void TaskLog::append(const QString &chunk)
{
    m_text += chunk;
    const QChar *data = chunk.constData();
    const int size = chunk.size();
    int start = 0;
    while (start < size) {
        int end = start;
        while (end < size && data[end] != kCarriageReturn && data[end] != kLineFeed)
            ++end;
        if (end > start) {
            if (m_crPending)
                carriageReturn();
            m_lastPiece.append(data + start, end - start);
        }
        if (end == size)
            break;
        if (data[end] == kLineFeed) {
            m_crPending = false; // a "\r" just before the "\n" ends the line with it
            endLine();
        } else {
            if (m_crPending)
                carriageReturn();
            m_crPending = true;
        }
        start = end + 1;
    }
    m_openSegment = openSegment();
    m_openProgress = m_openSegment.isEmpty() ? -1 : progressPercent(m_openSegment);
}

// The "\r" is applied only when something follows it on the same line, since
// a "\r" followed by "\n" is part of the line end.
void TaskLog::carriageReturn()
{
    m_pieceBefore = std::move(m_lastPiece);
    m_lastPiece.clear();
    m_returned = true;
    m_crPending = false;
}

QString TaskLog::openSegment() const
{
    // Pieces a, b, "" (a line ending in "\r") show b: the empty last piece is dropped.
    if (m_crPending || !m_lastPiece.isEmpty())
        return m_lastPiece;
    return m_returned ? m_pieceBefore : QString();
}

void TaskLog::endLine()
{
    const QString segment = openSegment();
    if (!segment.isEmpty()) {
        m_lines.append(segment);
        const qint64 percent = progressPercent(segment);
        if (percent >= 0)
            m_finishedProgress = percent;
    }
    m_lastPiece.clear();
    m_pieceBefore.clear();
    m_returned = false;
    m_crPending = false;
}
