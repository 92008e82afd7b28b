#pragma once

#include "terminalbuffer.h"

#include <QPlainTextEdit>

// Read-only view of a command's output that renders carriage returns the way
// a terminal does (TerminalBuffer) and follows the newest line. Its look comes
// from the style sheet's QtTerminalWidget rule.
class QtTerminalWidget : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit QtTerminalWidget(QWidget *parent = nullptr);
    ~QtTerminalWidget() override;

public slots:
    // Starts over with this text, shown exactly as given; output appended
    // afterwards continues its last line.
    void setTerminalText(QString strText);
    // Appends output (any chunk) and shows the rendered whole.
    void insertTerminalText(QString strText);

private:
    void showText(const QString &text);

    TerminalBuffer m_buffer;
};
