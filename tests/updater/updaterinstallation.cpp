/*
 * Builds throwaway installations for tests that start the updater binary as a separate process,
 * along with the signed packages and the shell-script main program it works on. Installation's
 * constructor creates the folder, copies the updater in, and writes an old main program, a data
 * file and a deployment file that names the public key from makerKeys, so packages signed through
 * signNote verify. start and run launch the updater in the environment from environment or
 * fsCutEnvironment, optionally behind a launcher such as umaskLauncher. The script from
 * programScript leaves started.txt, which restarted reads and the destructor uses to end a
 * restarted program that is still sleeping.
 */
#include "updaterinstallation.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <signal.h>

const PackageSignature::KeyPair &makerKeys()
{
    // Generated once per process on the first call, so every Installation and every default
    // Signing share one key pair.
    static const PackageSignature::KeyPair keys = PackageSignature::generateKeyPair();
    return keys;
}

bool signNote(const QString &package, const Signing &signing)
{
    // The package is read back from disk, so the signature covers exactly the bytes writePackage
    // left there; an unreadable package fails without writing a note.
    QFile bytes(package);
    if (!bytes.open(QIODevice::ReadOnly))
        return false;
    const QByteArray signature =
        PackageSignature::signPackage(signing.keys->secretKey, signing.app, signing.version, &bytes);
    // isNull, not isEmpty: an empty but non-null notedVersion is written as an empty version line,
    // while a null one notes the signed version.
    const QString version = signing.notedVersion.isNull() ? signing.version : signing.notedVersion;
    // An empty signature counts as failure, and in that case no note is written.
    return !signature.isEmpty()
           && PackageSignature::writeSignatureNote(package + QLatin1String(PackageSignature::kSignatureFileSuffix),
                                                   {version, signature});
}

bool writeSignedPackage(const QString &path, const QVector<PackageEntry> &entries, bool stored)
{
    // Signs with the default Signing (makerKeys, the main program name and kNewerVersion); stored
    // goes to writePackage unchanged.
    return writePackage(path, entries, stored) && signNote(path);
}

QByteArray programScript(const QByteArray &version, bool staysRunning)
{
    // The line "<version> <pid> <argc>" goes to a temporary file that is then renamed, so a reader
    // never sees half a line. With version old and two arguments, it reads like "old 4242 2". $$
    // is the shell's pid, which exec keeps.
    QByteArray script = "#!/bin/sh\n"
                        "d=$(dirname \"$0\")\n"
                        "printf '" + version + " %s %s\\n' \"$$\" \"$#\" > \"$d/started.tmp\"\n"
                        "mv \"$d/started.tmp\" \"$d/started.txt\"\n";
    if (staysRunning)
        script += "exec sleep 30\n";
    return script;
}

bool isRunningSleep(qint64 pid)
{
    // Signal 0 only tests that the pid exists; the cmdline check keeps SIGTERM away from a process
    // that merely reused the noted pid.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0
           && readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("sleep");
}

QStringList umaskLauncher(const QString &umask)
{
    // sh -c passes the following arguments as $0 and $@, so start's list "sh -c <cmd> <updater>
    // <args>" sets the umask and then replaces the shell with the updater and its own arguments.
    return {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("umask %1 && exec \"$0\" \"$@\"").arg(umask)};
}

QProcessEnvironment fsCutEnvironment(const QProcessEnvironment &base, const QStringList &settings)
{
    QProcessEnvironment env = base;
    // Replaces any LD_PRELOAD of base rather than appending to it.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FSCUT_SHIM));
    // A sanitizer build wants its runtime first among the libraries.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Appends to existing ASAN_OPTIONS with a colon; with none set, the value is just
    // verify_asan_link_order=0.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0"));
    // Names and values alternate; a trailing name without a value is ignored, and later pairs
    // override earlier ones and base.
    for (int i = 0; i + 1 < settings.size(); i += 2)
        env.insert(settings.at(i), settings.at(i + 1));
    return env;
}

bool waitUntilStopped(qint64 pid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        // The state follows the name, which is in parentheses and may hold blanks.
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // An empty or unreadable stat has no ')' and ends the wait with false.
        const int end = stat.lastIndexOf(')');
        if (end < 0)
            return false;
        // The state letter sits two characters after the last ')', past one blank: for "12 (my
        // prog) T 1 ..." it is T.
        const char state = stat.mid(end + 2, 1).at(0);
        // T is a stopped process and t one stopped while traced; Z and X have already ended.
        if (state == 'T' || state == 't')
            return true;
        if (state == 'Z' || state == 'X')
            return false;
        // Polls every 5 ms; the do-while looks at least once, even with a zero timeout.
        QThread::msleep(5);
    } while (!deadline.hasExpired());
    return false;
}

Installation::Installation()
{
    // mkpath on temp also creates dir, which the copy and writes below need.
    QDir().mkpath(temp);
    QFile::copy(QStringLiteral(UPDATE_BIN), updater);
    writeFile(program, programScript("old", false));
    QFile::setPermissions(program, kExecutable);
    writeFile(dir + QStringLiteral("/lib/data.txt"), "old data");
    // Trusting the maker's public key lets the updater accept packages signed through signNote.
    writeFile(dir + QStringLiteral("/deploy.ini"), "[Deployment]\nUpdatePublicKey=" + makerKeys().publicKey + '\n');
}

Installation::~Installation()
{
    // Field 1 of started.txt is the pid. With no marker, value(1) is empty and toLongLong gives 0,
    // which isRunningSleep rejects.
    const qint64 pid = restarted().value(1).toLongLong();
    if (isRunningSleep(pid))
        ::kill(pid_t(pid), SIGTERM);
}

QProcessEnvironment Installation::environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LANG is removed as well, so nothing overrides the C locale for the non-ASCII paths.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANG"));
    return env;
}

void Installation::start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env) const
{
    process.setProcessEnvironment(env);
    if (launcher.isEmpty())
        process.start(updater, arguments);
    else
        process.start(launcher.first(), launcher.mid(1) + QStringList{updater} + arguments);
}

Installation::Run Installation::run(const QStringList &arguments, const QProcessEnvironment &env) const
{
    Run result;
    QProcess process;
    result.started = QDateTime::currentDateTime();
    start(process, arguments, env);
    // After 30 s the process is killed; the second wait collects it so that exit status and stderr
    // are final.
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished();
    result.ended = QDateTime::currentDateTime();
    // A crash or a kill reports -1 rather than Qt's exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errorOutput = process.readAllStandardError();
    return result;
}

QList<QByteArray> Installation::restarted() const
{
    // trimmed drops the newline the script writes, so the last field parses as a number.
    return readFile(marker).trimmed().split(' ');
}

QStringList Installation::snapshot() const
{
    // The prefix covers both started.txt and started.tmp.
    const QString notes = dir + QStringLiteral("/started.");
    QStringList lines = treeSnapshot(rootPath);
    // Drops the update log and the restarted program's notes, so two snapshots differ only where
    // the update changed files.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const QString &line) { return line.startsWith(log) || line.startsWith(notes); }),
                lines.end());
    return lines;
}
