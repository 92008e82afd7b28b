#pragma once

#include <QByteArray>

// Turns every line feed that does not follow a carriage return into CR LF,
// across chunk boundaries, and leaves lone carriage returns alone.
//
// The tool's readers cut its output into lines at CR LF and take the text
// after the last lone CR of a line as the line's current state (progress
// rewritten in place), so every line the tool passes on, git's included,
// must end in CR LF.
class CrlfConverter
{
public:
    QByteArray convert(const QByteArray &chunk);

private:
    bool m_lastWasCr = false;
};
