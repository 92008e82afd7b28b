/*
 * Shows command output through a TerminalBuffer. setTerminalText resets the buffer, while
 * insertTerminalText appends to it and redraws the rendered whole, so carriage returns split
 * across chunks still overwrite correctly.
 */
#include "qtterminalwidget.h"

#include <QTextCursor>

QtTerminalWidget::QtTerminalWidget(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
}

QtTerminalWidget::~QtTerminalWidget() = default;

void QtTerminalWidget::setTerminalText(QString strText)
{
    m_buffer.reset(strText);
    showText(strText);
}

void QtTerminalWidget::insertTerminalText(QString strText)
{
    m_buffer.append(strText);
    showText(m_buffer.rendered());
}

void QtTerminalWidget::showText(const QString &text)
{
    // The whole text is replaced each time, and moving the cursor to the end keeps the newest line
    // in view.
    setPlainText(text);
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}
