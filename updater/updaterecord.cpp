#include "updaterecord.h"

#include "safefile.h"

#include <QFile>

#include <fcntl.h>

QByteArray updateRecord(const QString &programPath, const QDateTime &when, const QStringList &installed)
{
    const QString text = QStringLiteral("Update app [%1] at %2").arg(programPath, when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                         + QStringLiteral("size [%1] ").arg(installed.size())
                         + installed.join(QLatin1Char('\n'));
    return text.toLatin1() + QByteArrayLiteral("\n\r");
}

bool appendUpdateRecord(const QString &logPath, const QByteArray &record)
{
    // In temp/: a link there is never followed, nor is anything but a
    // regular file written to.
    const int fd = SafeFile::open(AT_FDCWD, logPath, O_RDWR | O_APPEND | O_CREAT, 0600);
    QFile log;
    if (fd < 0 || !log.open(fd, QIODevice::ReadWrite | QIODevice::Append, QFileDevice::AutoCloseHandle))
        return false;
    return log.write(record) == record.size() && log.flush();
}
