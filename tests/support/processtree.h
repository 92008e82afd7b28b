#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QVector>

// The processes below a process, read from /proc: which helpers a program
// has started, and what its whole tree holds in memory. Processes that end
// while they are read are left out.

// Every process below pid: its children, their children, and so on.
inline QVector<qint64> descendantProcesses(qint64 pid)
{
    QHash<qint64, QVector<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(child);
    }
    QVector<qint64> found;
    QVector<qint64> pending{pid};
    while (!pending.isEmpty()) {
        const QVector<qint64> below = children.value(pending.takeLast());
        found += below;
        pending += below;
    }
    return found;
}

// The file name of the program a process runs ("QtWebEngineProcess").
inline QString processExecutableName(qint64 pid)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName();
}

// The processes below pid that run the program called name.
inline int countDescendantsRunning(qint64 pid, const QString &name)
{
    int count = 0;
    for (qint64 process : descendantProcesses(pid))
        count += processExecutableName(process) == name ? 1 : 0;
    return count;
}

// The web engine's helper program.
inline const QString kWebEngineHelper = QStringLiteral("QtWebEngineProcess");

// Resident (RSS) and proportional (PSS, shared pages divided among their
// users) memory of pid and every process below it, in KiB.
struct TreeMemory
{
    qint64 rssKib = 0;
    qint64 pssKib = 0;
    int processes = 0;
};

inline TreeMemory treeMemory(qint64 pid)
{
    TreeMemory memory;
    QVector<qint64> processes = descendantProcesses(pid);
    processes.prepend(pid);
    for (qint64 process : processes) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(process));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        ++memory.processes;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2)
                continue;
            if (fields.first() == "Rss:")
                memory.rssKib += fields.at(1).toLongLong();
            else if (fields.first() == "Pss:")
                memory.pssKib += fields.at(1).toLongLong();
        }
    }
    return memory;
}
