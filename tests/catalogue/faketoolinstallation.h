#pragma once

#include "appglobals.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// A temporary installation whose repository tool is the stand-in
// (fakerepotool.cpp, path in KORVAN_FAKE_REPO_TOOL):
//   <temporary>/workspace/         the workspace root, where the tool runs
//   <temporary>/workspace/Korvan/  the installation, made current
class FakeToolInstallation
{
public:
    // A fresh installation, replacing the one before. False when it could not be made.
    bool setUp()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid() || !QDir().mkpath(QFileInfo(toolPath()).absolutePath())
            || !QFile::copy(QStringLiteral(KORVAN_FAKE_REPO_TOOL), toolPath()))
            return false;
        setInstallationPaths(workspace() + QStringLiteral("/Korvan"));
        return true;
    }

    QString workspace() const { return m_dir->path() + QStringLiteral("/workspace"); }
    QString toolPath() const
    {
        return workspace() + QStringLiteral("/Korvan/") + Platform::executableName(Platform::kRepoTool);
    }

    static bool processGone(qint64 pid)
    {
        // A killed process that nobody has reaped yet is a zombie: gone too.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
