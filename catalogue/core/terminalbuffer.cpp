/*
 * Restarts the task log that renders a terminal's output, seeding it with text.
 */
#include "terminalbuffer.h"

void TerminalBuffer::reset(const QString &text)
{
    m_log.clear();
    m_log.append(text);
}
