#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

// Runs one `list` command of the repository tool (<installation>/repo_bin/repo,
// in the workspace root) on a worker thread while the GUI thread waits for it.
// The GUI thread processes no events meanwhile, so there is never more than
// one run and the members need no lock: they are written before start() and
// read after wait().
//
// Each run may take up to limit() to start and limit() more to end; a run cut
// by the limit gives what the tool had written until then, and the tool and
// its git children are killed. A tool that cannot start gives "". Standard
// error and the exit code are not looked at.
class GetReourceThread : public QThread
{
    Q_OBJECT
public:
    // Made on the first call, without a parent, and kept until the process ends.
    static GetReourceThread *instance();

    // The whole calling sequence: start the run with the caller's priority,
    // wait for its end without a time limit, return the standard output
    // (decoded as local 8-bit text, UTF-8). GUI thread only.
    QString runList(const QStringList &arguments);

    // Milliseconds allowed for the start and again for the end of each run.
    void setLimit(int milliseconds) { m_limitMs = milliseconds; }
    int limit() const { return m_limitMs; }
    static constexpr int kDefaultLimitMs = 30000;

protected:
    void run() override;

private:
    GetReourceThread();

    QStringList m_arguments;
    QString m_output;
    QString m_program;
    QString m_workingDirectory;
    int m_limitMs = kDefaultLimitMs;
};
