/*
 * Draws the tail of a TaskLog into a rectangle, newest line at the bottom, each log line wrapped
 * anywhere to the text width. A wrapped layout is kept per line index and reused while its text,
 * the width and the font stay the same. paint rebuilds the cache from only the lines it needed
 * this time, so lines that left the area are dropped.
 */
#include "tasklogpainter.h"

#include "tasklog.h"

#include <QPainter>
#include <QTextLayout>
#include <QVector>

#include <cmath>

TaskLogPainter::TaskLogPainter() = default;
TaskLogPainter::~TaskLogPainter() = default;

const TaskLogPainter::Line &TaskLogPainter::lineAt(const TaskLog &log, int index, std::map<int, Line> &kept)
{
    const QString text = log.line(index);
    auto cached = m_lines.find(index);
    // A hit needs the same text at the same index; the entry is moved into kept, and m_lines is
    // replaced after paint's loop.
    if (cached != m_lines.end() && cached->second.text == text)
        return kept[index] = std::move(cached->second);

    Line line;
    line.text = text;
    line.layout = std::make_unique<QTextLayout>(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    line.layout->setTextOption(option);
    line.layout->setCacheEnabled(true);
    qreal y = 0;
    line.layout->beginLayout();
    for (QTextLine textLine = line.layout->createLine(); textLine.isValid(); textLine = line.layout->createLine()) {
        textLine.setLineWidth(m_width);
        textLine.setPosition(QPointF(0, y));
        y += textLine.height();
    }
    line.layout->endLayout();
    // Rounded up so stacked lines never overlap: three wrapped lines of 15.4 give 46.2, stored as
    // 47.
    line.height = int(std::ceil(y));
    return kept[index] = std::move(line);
}

void TaskLogPainter::paint(QPainter *painter, const TaskLog &log, const QRect &area, int margin, const QFont &font,
                           const QColor &colour)
{
    // At least 1 even when the margins exceed the area; a new width or font drops every cached
    // layout.
    const int width = qMax(1, area.width() - 2 * margin);
    if (width != m_width || font != m_font) {
        m_lines.clear();
        m_width = width;
        m_font = font;
    }

    // From the newest line up until the area is full.
    const int room = area.height() - 2 * kTextMargin;
    std::map<int, Line> kept;
    QVector<int> shown;
    int total = 0;
    for (int index = log.lineCount() - 1; index >= 0 && total < room; --index) {
        total += lineAt(log, index, kept).height;
        shown.prepend(index);
    }
    m_lines = std::move(kept);

    const bool overflows = total > room;
    // The loop stops once total reaches room, so the oldest line shown may stick out. Example:
    // room 100 and lines of 40 give total 120, and drawing starts 20 pixels above the top text
    // margin, cut by the clip.
    int y = overflows ? area.top() + area.height() - kTextMargin - total : area.top() + kTextMargin;
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    painter->setPen(colour);
    painter->setFont(m_font);
    for (int index : qAsConst(shown)) {
        const Line &line = m_lines.at(index);
        line.layout->draw(painter, QPointF(area.left() + margin, y));
        y += line.height;
    }
    painter->restore();
}
