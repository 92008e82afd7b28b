/*
 * Converts each write with this stream's own converter state, so a CR ending one write pairs with
 * the next write's LF.
 */
#include "consolestream.h"

#include <cstdio>

ConsoleStream::ConsoleStream(Channel channel)
{
    m_file.open(channel == StandardOutput ? stdout : stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void ConsoleStream::write(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_file.write(m_converter.convert(bytes));
    m_file.flush();
}

void ConsoleStream::writeLine(const QString &line)
{
    write(line.toUtf8() + '\n');
}
