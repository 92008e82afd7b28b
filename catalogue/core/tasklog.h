#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The output of one download as the task row shows it, and of a manifest sync
// as the terminal view shows it (one rule for both). Only what is shown is
// kept: the lines, each reduced to what a terminal would leave on the screen:
// - lines end at "\n", and one "\r" just before it belongs to the line end,
//   so Linux ("\n") and Windows ("\r\n") output give the same lines;
// - a "\r" inside a line returns to its start, so only the text after the
//   last one counts (a line that ends in "\r" keeps the text before it);
// - lines left empty are not shown;
// - a NUL character (a NUL byte of the output) shows as kNulShown, so it
//   neither cuts the line nor hides what follows it.
// Output is appended chunk by chunk, and a chunk may end anywhere, even
// between "\r" and "\n". The cost of one chunk depends on the chunk and on
// the line it completes, never on the output already there. The finished
// lines are held as UTF-8 with room to grow of at most an eighth, so a log
// never holds more than about its output's UTF-8 size, and far less where
// progress lines were rewritten in place.
class TaskLog
{
public:
    void append(const QString &chunk);
    void clear();

    // Nothing was appended (output of only line ends is not empty).
    bool isEmpty() const { return m_received == 0; }

    // The shown lines, oldest first. The last one may still change while
    // its line is unfinished. line() costs the length of at most
    // kLinesPerMark lines.
    int lineCount() const { return m_lineCount + (m_openSegment.isEmpty() ? 0 : 1); }
    QString line(int index) const;
    bool hasDisplayText() const { return lineCount() > 0; }
    // Every shown line followed by "\n".
    QString displayText() const;

    // The bytes the log holds for its lines: the finished ones with their
    // room to grow and the unfinished one.
    qint64 storedBytes() const;

    // The percentage (progressPercent) of the latest shown line that carries
    // one, the unfinished line included; -1 while none did.
    qint64 progress() const { return m_openProgress >= 0 ? m_openProgress : m_finishedProgress; }

    static constexpr int kLinesPerMark = 32;
    // U+FFFD, the character the output's decoder gives for bytes that are no
    // UTF-8: a NUL byte looks like any other byte that is not text.
    static constexpr QChar kNulShown = QChar(QChar::ReplacementCharacter);

private:
    void carriageReturn();
    // Adds text without line ends or carriage returns to the unfinished line.
    void appendPiece(const QChar *text, int size);
    void endLine();
    void keepLine(const QString &line);
    // What the unfinished line shows now.
    QString openSegment() const;

    qint64 m_received = 0;
    // The finished lines in UTF-8, each followed by "\n" (a shown line holds
    // none), and where every kLinesPerMark-th line starts.
    QByteArray m_finished;
    QVector<int> m_marks;
    int m_lineCount = 0;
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
