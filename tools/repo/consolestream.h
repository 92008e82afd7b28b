#pragma once

#include "crlfconverter.h"

#include <QFile>
#include <QString>

// Unbuffered writer on standard output or standard error. Every byte goes
// through a CrlfConverter, and each write reaches the descriptor at once, so
// text written to both streams keeps its order when a reader merges them.
class ConsoleStream
{
public:
    enum Channel { StandardOutput, StandardError };
    explicit ConsoleStream(Channel channel);

    void write(const QByteArray &bytes);
    void writeLine(const QString &line);

private:
    QFile m_file;
    CrlfConverter m_converter;
};
