#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

class ConsoleStream;

// Runs Debian's git with an argument list, never through a shell. Every
// value that comes from outside (addresses, names, paths) is a separate
// argument, after "--" wherever git takes one.
//
// git never asks on a terminal (it has no input), and the variables that
// would point it at another repository are removed from its environment, so
// only the --git-dir/--work-tree given here count. git may use the file,
// git, http(s) and ssh transports only, whatever its configuration says, and
// ends when the tool ends.
//
// A git that talks to a server (Talk::Server) is given up when nothing at
// all, no data and no progress, has come from it for the stall limit: a
// server that stopped answering would otherwise hold the sync, and the
// program's download queue behind it, for ever. git and every process below
// it (index-pack, the remote helper) get SIGTERM, and SIGKILL a few seconds
// later if they are still there; the run fails with a reason that says so.
// What the ended git left in the object store is the caller's to remove.
class GitRunner
{
public:
    enum class Talk { Local, Server };

    // The stall limit, unless the environment variable kStallLimitVariable
    // holds a whole number of seconds from 1 to kMaxStallSeconds (tests
    // shorten it). Output that trickles keeps git going however long it takes.
    static constexpr int kDefaultStallSeconds = 120;
    static constexpr int kMaxStallSeconds = 3600;
    static constexpr char kStallLimitVariable[] = "KORVAN_REPO_STALL_SECONDS";

    explicit GitRunner(ConsoleStream *console);
    GitRunner(const GitRunner &) = delete;
    GitRunner &operator=(const GitRunner &) = delete;

    // git's standard output and error, merged, go to the console as they
    // arrive (progress lines included). True on a normal exit with code 0;
    // otherwise errorText() holds the reason: git's last "fatal:" or
    // "error:" line (empty when git printed none), the stall, or the file
    // size limit when git was ended for passing it.
    bool run(const QStringList &arguments, Talk talk = Talk::Local);

    // Runs quietly; standard output into *output. On failure errorText()
    // holds git's standard error (or the stall, or the file size limit).
    bool capture(const QStringList &arguments, QByteArray *output, Talk talk = Talk::Local);

    QString errorText() const { return m_errorText; }
    // The last run was ended by the tool for the stall limit.
    bool stalled() const { return m_stalled; }
    // The signal that ended the last git (the tool's own SIGTERM or SIGKILL
    // of a stall included); 0 when git exited, or did not start.
    int endSignal() const { return m_endSignal; }

    // The largest file this process and the git it starts may write, in
    // bytes (RLIMIT_FSIZE); -1 when there is no such limit.
    static qint64 fileSizeLimit();
    // The reason given when a write passed that limit: "File too large"
    // (the system's words), naming the limit.
    static QString fileSizeLimitReason(qint64 limit);

private:
    // The stall limit for a git that talks as talk says; 0 for none.
    int stallMs(Talk talk) const;
    // Sets the reason of a failed run where git's own words do not give it:
    // stalled (the tool ended git) or ended by signal. Returns false.
    bool failed(bool stalled, int signal);

    QByteArray m_program; // git found on PATH once; empty when it is not there
    std::vector<QByteArray> m_environment; // "NAME=value" for git
    std::vector<char *> m_environmentPointers; // into m_environment, then null
    ConsoleStream *m_console;
    int m_stallSeconds;
    QString m_errorText;
    bool m_stalled = false;
    int m_endSignal = 0;
};
