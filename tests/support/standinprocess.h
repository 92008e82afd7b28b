#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the stand-in server (tools/standin) as a real process on loopback for
// one test. The test's CMake passes the binary's path:
//     target_compile_definitions(tst_x PRIVATE KORVAN_STANDIN_BIN="$<TARGET_FILE:standin>")
//     add_dependencies(tst_x standin)
//
//     StandinProcess server({QStringLiteral("--version"), QStringLiteral("1.0.2.7")});
//     QVERIFY2(server.start(), qPrintable(server.error()));
//     ... "https://" + server.hostAndPort() + "/member.php?..."
//
// The server writes into its own temporary folder (dir()): the request log
// requests.log and the authority certificate ca.pem, which a test trusts with
// CertTrust::addTrustedCaFile(server.caFile()). The process is killed when
// the object goes.
class StandinProcess
{
public:
    explicit StandinProcess(QStringList arguments = {})
        : m_arguments(std::move(arguments))
    {
    }

    ~StandinProcess() { stop(); }

    StandinProcess(const StandinProcess &) = delete;
    StandinProcess &operator=(const StandinProcess &) = delete;

    // Starts the server and waits until it has printed the port it listens on
    // (its first line). False, with error(), when it did not.
    bool start()
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        QStringList args{QStringLiteral("--dir"), m_dir.path(),
                         QStringLiteral("--write-ca"), caFile()};
        args += m_arguments;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setProgram(QStringLiteral(KORVAN_STANDIN_BIN));
        m_process.setArguments(args);
        m_process.start();
        if (!m_process.waitForStarted(-1)) {
            m_error = QStringLiteral("standin did not start: ") + m_process.errorString();
            return false;
        }
        // The first line comes once the socket listens; a process that ends
        // first has failed (its stderr says why).
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(-1)) {
                if (!m_process.canReadLine()) {
                    m_error = QStringLiteral("standin ended: ")
                        + QString::fromUtf8(m_process.readAllStandardError());
                    return false;
                }
            }
        }
        const QByteArray line = m_process.readLine().trimmed();
        // "listening 127.0.0.1:PORT"
        const int colon = line.lastIndexOf(':');
        bool ok = false;
        const uint port = colon < 0 ? 0 : line.mid(colon + 1).toUInt(&ok);
        if (!line.startsWith("listening 127.0.0.1:") || !ok || port == 0 || port > 65535) {
            m_error = QStringLiteral("unexpected first line: ") + QString::fromUtf8(line);
            return false;
        }
        m_port = quint16(port);
        return true;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }

    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", as a deployment host value.
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString dir() const { return m_dir.path(); }
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString requestLog() const { return m_dir.filePath(QStringLiteral("requests.log")); }
    // A line "TARGET<TAB>BYTES" for each spoiled answer (--spoil) whose
    // connection has ended: the bytes the client took of it.
    QString spoiledLog() const { return m_dir.filePath(QStringLiteral("spoiled.log")); }
    // What the stand-in may write of a spoiled answer beyond what a client
    // reads of it: what the kernel's buffers between the two hold on
    // loopback (1 to 3 MiB here; a client that reads on takes the stand-in's
    // limit, 256 MiB).
    static constexpr qint64 kSocketSlack = 16 * 1024 * 1024;
    // The bytes the client took of each spoiled answer whose connection has
    // ended, in the order they ended.
    QList<qint64> spoiledTaken() const
    {
        QList<qint64> taken;
        QFile log(spoiledLog());
        if (!log.open(QIODevice::ReadOnly))
            return taken;
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                taken << line.mid(line.lastIndexOf('\t') + 1).toLongLong();
        }
        return taken;
    }
    QString error() const { return m_error; }
    QProcess &process() { return m_process; }

private:
    QStringList m_arguments;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
