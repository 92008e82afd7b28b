// Stands in for the repository tool in the runner's tests. What it does is
// chosen by its last argument:
//   exit0 / exit1   print a line, exit with code 0 / 1
//   chunks          "half" (mid-line), a pause, then the rest of a progress line
//   utf8            a CJK character split over two writes
//   nul             two listing lines, a NUL byte in the first
//   slow            wait 1500 ms, then exit 0
//   hang            start a child that sleeps, write both process ids to
//                   "pids" in the working directory, then wait forever
//   anything else   print every argument and the working directory, exit 0
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {
void put(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString what = arguments.value(arguments.size() - 1);
    if (what == QLatin1String("exit0")) {
        put("fine\r\n");
        return 0;
    }
    if (what == QLatin1String("exit1")) {
        put("bad\r\n");
        return 1;
    }
    if (what == QLatin1String("chunks")) {
        put("half");
        QThread::msleep(400);
        put("-line 10% (1/10)\rline 100% (10/10)\r\n");
        return 0;
    }
    if (what == QLatin1String("utf8")) {
        const QByteArray text = QByteArrayLiteral("资料\r\n");
        put(text.left(2));
        QThread::msleep(400);
        put(text.mid(2));
        return 0;
    }
    if (what == QLatin1String("nul")) {
        put(QByteArray("a\0b :,: n :,: u\r\nc :,: m :,: v\r\n", 32));
        return 0;
    }
    if (what == QLatin1String("slow")) {
        QThread::msleep(1500);
        return 0;
    }
    if (what == QLatin1String("hang")) {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        child.waitForStarted();
        QFile pids(QStringLiteral("pids"));
        pids.open(QIODevice::WriteOnly);
        pids.write(QByteArray::number(::getpid()) + ' ' + QByteArray::number(child.processId()));
        pids.close();
        put("waiting\r\n");
        for (;;)
            QThread::sleep(60);
    }
    put(arguments.join(QLatin1Char('|')).toUtf8() + "\r\n" + QDir::currentPath().toUtf8() + "\r\n");
    return 0;
}
