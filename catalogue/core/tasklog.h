#pragma once

#include <QString>
#include <QVector>

// The output of one download as the task row shows it, and of a manifest sync
// as the terminal view shows it (one rule for both). The text is kept as it
// arrived; what is shown are its lines, each reduced to what a terminal would
// leave on the screen:
// - lines end at "\n", and one "\r" just before it belongs to the line end,
//   so Linux ("\n") and Windows ("\r\n") output give the same lines;
// - a "\r" inside a line returns to its start, so only the text after the
//   last one counts (a line that ends in "\r" keeps the text before it);
// - lines left empty are not shown.
// Output is appended chunk by chunk, and a chunk may end anywhere, even
// between "\r" and "\n". The cost of one chunk depends on the chunk and on
// the line it completes, never on the output already there.
class TaskLog
{
public:
    void append(const QString &chunk);
    void clear();

    // Everything appended, unchanged.
    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // The shown lines, oldest first. The last one may still change while
    // its line is unfinished.
    int lineCount() const { return m_lines.size() + (m_openSegment.isEmpty() ? 0 : 1); }
    QString line(int index) const;
    bool hasDisplayText() const { return lineCount() > 0; }
    // Every shown line followed by "\n".
    QString displayText() const;

    // The percentage (progressPercent) of the latest shown line that carries
    // one, the unfinished line included; -1 while none did.
    qint64 progress() const { return m_openProgress >= 0 ? m_openProgress : m_finishedProgress; }

private:
    void carriageReturn();
    void endLine();
    // What the unfinished line shows now.
    QString openSegment() const;

    QString m_text;
    QVector<QString> m_lines;
    // The unfinished line, as pieces between carriage returns: only the last
    // two can ever be shown.
    QString m_lastPiece;
    QString m_pieceBefore;
    bool m_returned = false;  // a "\r" split the unfinished line
    bool m_crPending = false; // the line's last character so far is a "\r"
    QString m_openSegment;
    qint64 m_openProgress = -1;
    qint64 m_finishedProgress = -1;
};
