#pragma once

#include <QByteArray>
#include <QProcess>

// A program a test starts, ended when the test leaves its scope, pass or
// fail: asked to terminate, killed when it has not ended within 30 s.
class Program : public QProcess
{
public:
    ~Program() override
    {
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitForFinished(30000)) {
            kill();
            waitForFinished(-1);
        }
    }
    // Everything the program wrote to stderr so far.
    QByteArray errorOutput()
    {
        m_stderr += readAllStandardError();
        return m_stderr;
    }

private:
    QByteArray m_stderr;
};
