#pragma once

#include <QFont>
#include <QString>

#include <map>
#include <memory>

class QColor;
class QPainter;
class QRect;
class QTextLayout;
class TaskLog;

// Paints the end of a task's log into its log area: the lines wrapped at any
// character to the area's width less the margins, starting at the top while
// they all fit, otherwise with the newest line at the bottom. Only the lines
// that reach into the area are laid out, and their layouts are kept until
// they scroll out, so painting a log costs the same for ten lines or a
// million, and appending output re-lays only the line that changed.
class TaskLogPainter
{
public:
    TaskLogPainter();
    ~TaskLogPainter();
    TaskLogPainter(const TaskLogPainter &) = delete;
    TaskLogPainter &operator=(const TaskLogPainter &) = delete;

    // margin: room left and right of the text. The painter is clipped to area.
    void paint(QPainter *painter, const TaskLog &log, const QRect &area, int margin, const QFont &font,
               const QColor &colour);

    // Lines laid out and kept since the last paint.
    int cachedLineCount() const { return int(m_lines.size()); }

    // Above and below the text, as a text document leaves by default.
    static constexpr int kTextMargin = 4;

private:
    struct Line
    {
        QString text;
        std::unique_ptr<QTextLayout> layout;
        int height = 0;
    };
    const Line &lineAt(const TaskLog &log, int index, std::map<int, Line> &kept);

    std::map<int, Line> m_lines; // by line index
    QFont m_font;
    int m_width = -1;
};
