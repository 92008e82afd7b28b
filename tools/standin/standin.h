#pragma once

#include <QStringList>

// The stand-in server program: reads the command line, makes or loads its
// TLS identity, listens on 127.0.0.1 and prints "listening 127.0.0.1:PORT"
// as its first line, then serves until SIGTERM or SIGINT. Exit code 0 after
// a signal, 1 when it cannot start (the reason on standard error), 2 for a
// command line it does not understand.
class Standin
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 1;
    static constexpr int kUsageError = 2;

    // Runs the event loop of the QCoreApplication that must exist.
    int exec(const QStringList &arguments);
};
