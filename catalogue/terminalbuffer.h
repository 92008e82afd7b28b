#pragma once

#include <QString>

// What a terminal shows of a command's output. A line ends at "\n", with or
// without a "\r" before it; within a line a lone "\r" returns to its start,
// so a line the command rewrote in place shows only its latest text, and a
// line that ends in "\r" shows the text before it. Empty lines are left out.
// The text after the last line end is shown as it stands so far, so output
// may arrive in chunks split anywhere, also between "\r" and "\n".
class TerminalBuffer
{
public:
    // Forgets everything; text is the start of the next line.
    void reset(const QString &text = QString());
    void append(const QString &text);

    // Every non-empty line followed by "\n".
    QString rendered() const;

private:
    static QString lineText(QString line);

    QString m_doneLines; // rendered lines that have ended; they never change
    QString m_openLine;  // raw text after the last line end
};
