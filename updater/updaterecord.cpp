/*
 * Builds the lines of update.log, an install or a set-aside, as Latin-1 text closed by kRecordEnd,
 * and appends a record to the log through SafeFile, relative to a directory descriptor or the
 * current directory.
 */
#include "updaterecord.h"

#include "safefile.h"

#include <QFile>

#include <fcntl.h>

namespace {

constexpr char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
constexpr char kRecordEnd[] = "\n\r";

} // namespace

QByteArray updateRecord(const QString &programPath, const QDateTime &when, const QStringList &installed)
{
    // The installed paths follow the count, one per line, so a record spans as many lines as it
    // installed paths.
    const QString text = QStringLiteral("Update app [%1] at %2").arg(programPath, when.toString(QLatin1String(kTimeFormat)))
                         + QStringLiteral("size [%1] ").arg(installed.size())
                         + installed.join(QLatin1Char('\n'));
    return text.toLatin1() + kRecordEnd;
}

QByteArray setAsideRecord(const QString &from, const QString &to, const QDateTime &when, const QString &why)
{
    return QStringLiteral("Set aside [%1] as [%2] at %3: %4")
               .arg(from, to, when.toString(QLatin1String(kTimeFormat)), why)
               .toLatin1()
           + kRecordEnd;
}

bool appendUpdateRecord(const QString &logPath, const QByteArray &record)
{
    // AT_FDCWD resolves logPath as given: absolute, or relative to the current directory.
    return appendUpdateRecord(AT_FDCWD, logPath, record);
}

bool appendUpdateRecord(int dirFd, const QString &name, const QByteArray &record)
{
    // In temp/: a link there is never followed, nor is anything but a
    // regular file written to.
    const int fd = SafeFile::open(dirFd, name, O_RDWR | O_APPEND | O_CREAT, 0600);
    QFile log;
    // AutoCloseHandle hands fd to log, which closes it when log goes out of scope.
    if (fd < 0 || !log.open(fd, QIODevice::ReadWrite | QIODevice::Append, QFileDevice::AutoCloseHandle))
        return false;
    // Succeeds only when every byte of the record was written and flushed.
    return log.write(record) == record.size() && log.flush();
}
