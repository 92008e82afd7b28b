#include "procnetdevsource.h"

#include <QFile>

ProcNetDevSource::ProcNetDevSource(QString path)
    : m_path(std::move(path))
{
}

bool ProcNetDevSource::read(NetCounters *counters)
{
    QFile file(m_path);
    // A proc file reports size 0, so read it to its end rather than by size.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *counters = parse(file.readAll());
    return true;
}

NetCounters ProcNetDevSource::parse(const QByteArray &text)
{
    NetCounters counters;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        // Kernel names cannot hold a colon; old kernels write no space after it.
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const quint64 received = fields.constFirst().toULongLong(&ok);
        if (name.isEmpty() || !ok)
            continue;
        // By size: the QByteArray overload stops at a NUL, which would turn
        // a garbled name into an empty one or into another interface's.
        counters.insert(QString::fromUtf8(name.constData(), name.size()), received);
    }
    return counters;
}
