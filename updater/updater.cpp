#include "updater.h"

#include "installationlayout.h"
#include "packageinstaller.h"
#include "platform.h"
#include "updaterecord.h"
#include "waitwithevents.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// Time the main program gets to end before its files are replaced.
constexpr int kStartDelayMs = 1000;
constexpr char kLogFileName[] = "update.log";
constexpr char kDefaultPackageName[] = "update.zip";

QString tempFilePath(const QString &appDir, const char *fileName)
{
    return appDir + QLatin1Char('/') + QLatin1String(kTempDirName) + QLatin1Char('/')
           + QLatin1String(fileName);
}

QStringList installPackage(const QString &appDir, const QString &packagePath)
{
    PackageInstaller installer(appDir);
    const QStringList installed = installer.install(packagePath);
    if (!installer.errorString().isEmpty())
        qWarning().noquote() << installer.errorString();
    return installed;
}

void runUpdateMode(const QString &appDir, const QString &packagePath, const QString &baseName)
{
    waitWithEvents(kStartDelayMs);
    const QString program = appDir + QLatin1Char('/') + Platform::executableName(baseName);
    const QStringList installed = installPackage(appDir, packagePath);

    // Every run leaves its record, refused packages included, also where
    // the installation has no temp folder yet (installing makes one).
    const QString logPath = tempFilePath(appDir, kLogFileName);
    QDir().mkpath(QFileInfo(logPath).path());
    if (!appendUpdateRecord(logPath, updateRecord(program, QDateTime::currentDateTime(), installed)))
        qWarning().noquote() << "cannot write" << logPath;

    if (!QFileInfo(program).isFile()) {
        qWarning().noquote() << "no program to start at" << program;
        return;
    }
    // The path is the program as a whole; blanks in it never split it.
    if (!QProcess::startDetached(program, QStringList()))
        qWarning().noquote() << "cannot start" << program;
}

void runDefaultMode(const QString &appDir)
{
    const QStringList installed = installPackage(appDir, tempFilePath(appDir, kDefaultPackageName));
    qDebug() << "ok" << installed;
}

} // namespace

int runUpdater(const QStringList &arguments, const QString &appDir)
{
    const QString dir = QDir::cleanPath(appDir);
    if (arguments.size() >= 3)
        runUpdateMode(dir, arguments.at(1), arguments.at(2));
    else
        runDefaultMode(dir);
    return 0;
}
