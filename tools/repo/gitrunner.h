#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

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
    GitRunner(const GitRunner &) = delete;
    GitRunner &operator=(const GitRunner &) = delete;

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
    QByteArray m_program; // git found on PATH once; empty when it is not there
    std::vector<QByteArray> m_environment; // "NAME=value" for git
    std::vector<char *> m_environmentPointers; // into m_environment, then null
    ConsoleStream *m_console;
    QString m_errorText;
};
