#include "terminalbuffer.h"

#include <QVector>

namespace {
constexpr QChar kLineFeed = QLatin1Char('\n');
constexpr QChar kCarriageReturn = QLatin1Char('\r');
} // namespace

void TerminalBuffer::reset(const QString &text)
{
    m_doneLines.clear();
    m_openLine.clear();
    append(text);
}

void TerminalBuffer::append(const QString &text)
{
    m_openLine += text;
    const int lastEnd = m_openLine.lastIndexOf(kLineFeed);
    if (lastEnd < 0)
        return;
    // Only the ended lines are taken apart; everything before the open line
    // is rendered once, however many chunks follow.
    const QVector<QStringRef> lines = m_openLine.leftRef(lastEnd).split(kLineFeed);
    for (const QStringRef &line : lines) {
        QString shown = lineText(line.toString());
        if (!shown.isEmpty()) {
            m_doneLines += shown;
            m_doneLines += kLineFeed;
        }
    }
    m_openLine.remove(0, lastEnd + 1);
}

QString TerminalBuffer::rendered() const
{
    const QString open = lineText(m_openLine);
    return open.isEmpty() ? m_doneLines : m_doneLines + open + kLineFeed;
}

QString TerminalBuffer::lineText(QString line)
{
    // One "\r" at the end closes the line (of a CR LF pair, or a rewrite that
    // has not been overwritten yet); any earlier one starts the text again.
    if (line.endsWith(kCarriageReturn))
        line.chop(1);
    const int lastReturn = line.lastIndexOf(kCarriageReturn);
    return lastReturn < 0 ? line : line.mid(lastReturn + 1);
}
