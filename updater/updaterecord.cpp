#include "updaterecord.h"

#include <QFile>

QByteArray updateRecord(const QString &programPath, const QDateTime &when, const QStringList &installed)
{
    const QString text = QStringLiteral("Update app [%1] at %2").arg(programPath, when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                         + QStringLiteral("size [%1] ").arg(installed.size())
                         + installed.join(QLatin1Char('\n'));
    return text.toLatin1() + QByteArrayLiteral("\n\r");
}

bool appendUpdateRecord(const QString &logPath, const QByteArray &record)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadWrite | QIODevice::Append))
        return false;
    return log.write(record) == record.size() && log.flush();
}
