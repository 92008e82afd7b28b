#include "updater.h"

#include "deployment.h"
#include "installationlayout.h"
#include "programversion.h"
#include "packageinstaller.h"
#include "packagesignature.h"
#include "platform.h"
#include "privatefolder.h"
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
constexpr char kDefaultPackageName[] = "update.zip";

QString tempFilePath(const QString &appDir, const char *fileName)
{
    return appDir + QLatin1Char('/') + QLatin1String(kTempDirName) + QLatin1Char('/')
           + QLatin1String(fileName);
}

// The version of the installation this Update belongs to: the version unit
// it is linked with, the same as the main program built beside it.
QString installedVersion()
{
    return applicationVersionText();
}

// Accepts only a package signed for app under a version newer than the
// installed one, as the note beside it (<package>.sig) says.
bool checkSignature(QIODevice *package, const QString &packagePath, const QString &app, QString *why)
{
    PackageSignature::SignatureNote note;
    const QString notePath = packagePath + QLatin1String(PackageSignature::kSignatureFileSuffix);
    if (!PackageSignature::readSignatureNote(notePath, &note)) {
        *why = QStringLiteral("no readable signature note %1").arg(notePath);
        return false;
    }
    const PackageSignature::Verdict verdict = PackageSignature::checkPackage(
        deployment().updatePublicKey.toLatin1(), note.signature, app, note.version, installedVersion(), package);
    if (verdict != PackageSignature::Verdict::Accepted) {
        *why = PackageSignature::verdictText(verdict);
        return false;
    }
    return true;
}

QStringList installPackage(const QString &appDir, const QString &packagePath, const QString &app)
{
    PackageInstaller installer(appDir);
    installer.setCheck([&](QIODevice *package, QString *why) {
        return checkSignature(package, packagePath, app, why);
    });
    const QStringList installed = installer.install(packagePath);
    if (!installer.errorString().isEmpty())
        qWarning().noquote() << installer.errorString();
    return installed;
}

void runUpdateMode(const QString &appDir, const QString &packagePath, const QString &baseName)
{
    waitWithEvents(kStartDelayMs);
    const QString program = appDir + QLatin1Char('/') + Platform::executableName(baseName);
    const QStringList installed = installPackage(appDir, packagePath, baseName);

    // Every run leaves its record, refused packages included, also where
    // the installation has no temp folder yet; never in a temp folder that
    // others could have put things into.
    const PrivateFolder temp(appDir + QLatin1Char('/') + QLatin1String(kTempDirName));
    const QString logPath = tempFilePath(appDir, kUpdateLogName);
    if (!temp.isValid())
        qWarning().noquote() << "no record:" << temp.errorString();
    else if (!appendUpdateRecord(logPath, updateRecord(program, QDateTime::currentDateTime(), installed)))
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
    const QStringList installed = installPackage(appDir, tempFilePath(appDir, kDefaultPackageName),
                                                 QLatin1String(Platform::kMainProgram));
    qDebug() << "ok" << installed;
}

} // namespace

int runUpdater(const QStringList &arguments, const QString &appDir)
{
    const QString dir = QDir::cleanPath(appDir);
    // Before anything else, whatever the arguments: an update that was cut
    // off is finished or rolled back, so that the version a package is
    // checked against is that of a whole installation.
    PackageInstaller recovery(dir);
    const RecoveryStatus recovered = recovery.recover();
    if (recovered == RecoveryStatus::Unfinished) {
        // The main program shows this line as it stands: one line, the last.
        QString why = recovery.errorString();
        why.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        qWarning().noquote() << why;
    }
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String(kUpdaterRecoverOption))
        return int(recovered);

    // The key that packages are checked with, as the main program reads it.
    loadDeployment(dir + QLatin1Char('/') + QLatin1String(kDeploymentFileName));
    if (arguments.size() >= 3)
        runUpdateMode(dir, arguments.at(1), arguments.at(2));
    else
        runDefaultMode(dir);
    return 0;
}
