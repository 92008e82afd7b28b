#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines written while it lives (one at a time), and
// passes every message on to the handler it replaced.
class DebugLines
{
public:
    DebugLines()
    {
        lines().clear();
        previous() = qInstallMessageHandler(handler);
    }
    ~DebugLines() { qInstallMessageHandler(previous()); }
    DebugLines(const DebugLines &) = delete;
    DebugLines &operator=(const DebugLines &) = delete;

    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    // The collected lines that start with prefix.
    static QStringList startingWith(const QString &prefix)
    {
        QStringList found;
        for (const QString &line : qAsConst(lines())) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler saved = nullptr;
        return saved;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg)
            lines() << message;
        if (previous())
            previous()(type, context, message);
    }
};
