#pragma once

#include "tasklog.h"

#include <QString>

// What a terminal shows of a command's output: the lines as a download
// task's row shows them (TaskLog holds the one rule for both), so a line the
// command rewrote in place shows only its latest text, a line that ends in
// "\r" shows the text before it, and empty lines are left out. The text
// after the last line end is shown as it stands so far, so output may arrive
// in chunks split anywhere, also between "\r" and "\n".
class TerminalBuffer
{
public:
    // Forgets everything; text is the start of the next line.
    void reset(const QString &text = QString());
    void append(const QString &text) { m_log.append(text); }

    // Every non-empty line followed by "\n".
    QString rendered() const { return m_log.displayText(); }

private:
    TaskLog m_log;
};
