#include "tasklog.h"

#include "progresspattern.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr QChar kCarriageReturn = QLatin1Char('\r');
constexpr QChar kLineFeed = QLatin1Char('\n');
constexpr int kMinimumGrowth = 4096;
} // namespace

void TaskLog::clear()
{
    *this = TaskLog();
}

QString TaskLog::line(int index) const
{
    if (index == m_lineCount)
        return m_openSegment;
    if (index < 0 || index > m_lineCount)
        return QString();
    const char *data = m_finished.constData();
    const char *end = data + m_finished.size();
    const char *start = data + m_marks.at(index / kLinesPerMark);
    for (int skip = index % kLinesPerMark; skip > 0; --skip)
        start = static_cast<const char *>(std::memchr(start, '\n', end - start)) + 1;
    const char *lineEnd = static_cast<const char *>(std::memchr(start, '\n', end - start));
    return QString::fromUtf8(start, int(lineEnd - start));
}

QString TaskLog::displayText() const
{
    QString text = QString::fromUtf8(m_finished.constData(), m_finished.size());
    if (!m_openSegment.isEmpty())
        text += m_openSegment + kLineFeed;
    return text;
}

qint64 TaskLog::storedBytes() const
{
    const auto bytesOf = [](const QString &text) { return qint64(text.capacity()) * qint64(sizeof(QChar)); };
    return m_finished.capacity() + qint64(m_marks.capacity()) * qint64(sizeof(int)) + bytesOf(m_lastPiece)
           + bytesOf(m_pieceBefore) + bytesOf(m_openSegment);
}

void TaskLog::keepLine(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    const int needed = m_finished.size() + utf8.size() + 1;
    // Grown by an eighth at a time, not doubled: a long log would otherwise
    // hold up to twice its lines.
    if (needed > m_finished.capacity())
        m_finished.reserve(qMax(needed, m_finished.size() + m_finished.size() / 8) + kMinimumGrowth);
    if (m_lineCount % kLinesPerMark == 0)
        m_marks.append(m_finished.size());
    m_finished.append(utf8);
    m_finished.append('\n');
    ++m_lineCount;
}

void TaskLog::append(const QString &chunk)
{
    m_received += chunk.size();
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
            appendPiece(data + start, end - start);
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

void TaskLog::appendPiece(const QChar *text, int size)
{
    const int from = m_lastPiece.size();
    m_lastPiece.append(text, size);
    if (std::find(text, text + size, QChar(QChar::Null)) == text + size)
        return;
    // Only the new part: a long line arriving in many chunks is not read again.
    std::replace(m_lastPiece.begin() + from, m_lastPiece.end(), QChar(QChar::Null), kNulShown);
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
        keepLine(segment);
        const qint64 percent = progressPercent(segment);
        if (percent >= 0)
            m_finishedProgress = percent;
    }
    m_lastPiece.clear();
    m_pieceBefore.clear();
    m_returned = false;
    m_crPending = false;
}
