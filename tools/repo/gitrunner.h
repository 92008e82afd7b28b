#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

class ConsoleStream;

// Runs Debian's git with an argument list, never through a shell. Every
// value that comes from outside (addresses, names, paths) is a separate
// argument, after "--" wherever git takes one.
//
// git never asks on a terminal (it has no input), and the variables that
// would point it at another repository are removed from its environment, so
// only the --git-dir/--work-tree given here count. git may use the file,
// git, http(s) and ssh transports only, whatever its configuration says, and
// ends when the tool ends.
class GitRunner
{
public:
    explicit GitRunner(ConsoleStream *console);

    // git's standard output and error, merged, go to the console as they
    // arrive (progress lines included). True on a normal exit with code 0;
    // otherwise errorText() holds git's last "fatal:" or "error:" line, which
    // names the reason (empty when git printed none).
    bool run(const QStringList &arguments);

    // Runs quietly; standard output into *output. On failure errorText()
    // holds git's standard error.
    bool capture(const QStringList &arguments, QByteArray *output);

    QString errorText() const { return m_errorText; }

private:
    QProcessEnvironment m_environment;
    ConsoleStream *m_console;
    QString m_errorText;
};
