#pragma once

#include <QProcess>

// A QProcess whose program leads a process group of its own, so that
// killGroup() ends the program together with everything it started (the
// repository tool's git children), not the program alone.
class GroupedProcess : public QProcess
{
    Q_OBJECT
public:
    explicit GroupedProcess(QObject *parent = nullptr);

    // Forcibly ends the whole group; does nothing when no program runs.
    void killGroup();

protected:
    void setupChildProcess() override;
};
