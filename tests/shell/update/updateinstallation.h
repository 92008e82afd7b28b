#pragma once

#include "appenvironment.h"
#include "installationlayout.h"
#include "packagesignature.h"
#include "platform.h"
#include "qtupdatedialog.h"
#include "testfiles.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

// A temporary installation for the update dialog's tests: a folder whose path
// has a blank and non-ASCII characters, with temp/, deploy.ini pointing the
// update server at a loopback port with a given public key, and made the
// program's installation with initAppEnvironment().

// rwxr-xr-x, the mode of an installed program.
inline constexpr QFile::Permissions kExecutableMode =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// A stand-in for Update that notes how it was started: one block per start in
// update-runs.txt beside it, the argument count, then every argument on a
// line of its own, then "--". A block is appended in one write.
inline constexpr char kRecordingUpdater[] = "#!/bin/sh\n"
                                            "d=$(dirname \"$0\")\n"
                                            "r=$(printf '%s\\n' \"$#\" \"$@\")\n"
                                            "printf '%s\\n--\\n' \"$r\" >> \"$d/update-runs.txt\"\n";

// The dialog's texts as users read them.
namespace UpdateText {
inline const QString kChecking = QStringLiteral("正在检查更新，请稍后...");
inline const QString kFailed = QStringLiteral("更新失败，请检查网络连接！~");
inline const QString kUpToDate = QStringLiteral("当前版本已经是最新版本！");
inline const QString kAskDownload = QStringLiteral("是否立即下载新版本?");
inline const QString kHandedOver = QStringLiteral("文件更新完成，正在解压文件,稍后自动重启！");
inline const QString kFormatError = QStringLiteral("升级文件格式解析错误！请联系管理员！");
inline const QString kDownloadFailed = QStringLiteral("下载更新文件失败，请检查网络连接后重试！");
inline const QString kUpdaterNotStarted = QStringLiteral("无法启动升级程序，本次更新未完成，程序将继续运行。");
// Why an installation cannot be updated by this user.
inline const QString kOtherUsersInstallation = QStringLiteral(
    "Korvan 的安装目录属于其他用户，当前用户不能在这里更新。请把 Korvan 安装到您自己的文件夹中"
    "（位于支持 Linux 权限的磁盘上），再检查更新。");
inline const QString kNoPermissions = QStringLiteral(
    "Korvan 安装在不支持 Linux 权限的磁盘上（如 exFAT、FAT），更新用的文件夹无法设为私有，不能在这里更新。"
    "请把 Korvan 安装到支持 Linux 权限的磁盘上您自己的文件夹中，再检查更新。");
inline const QString kUnusableTemp = QStringLiteral(
    "安装目录中的 temp 不是可用的私有文件夹（它是链接或文件，或含有无法删除的其他用户文件），暂时不能更新。");
} // namespace UpdateText

// Bytes that look like nothing in particular, several reads long.
inline QByteArray packageBytes(int size, quint32 seed = 1)
{
    QByteArray bytes("PK\x03\x04");
    quint32 state = seed;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

struct UpdateInstallation
{
    QTemporaryDir root;
    QString dir = QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/Korvan 安装");
    QString temp = dir + QLatin1Char('/') + QLatin1String(kTempDirName);
    QString updater = dir + QLatin1Char('/') + Platform::executableName(QLatin1String(Platform::kUpdaterProgram));
    QString updateRuns = dir + QStringLiteral("/update-runs.txt");
    QString buffer = temp + QStringLiteral("/update.tmp");

    // deploy.ini as a deployer writes it, then the environment of the
    // program for dir. publicKey empty: no UpdatePublicKey line.
    bool prepare(quint16 port, const QByteArray &publicKey)
    {
        if (!QDir().mkpath(temp))
            return false;
        QByteArray ini = "[Deployment]\nUpdateServer=127.0.0.1\nUpdatePort=" + QByteArray::number(port) + '\n';
        if (!publicKey.isEmpty())
            ini += "UpdatePublicKey=" + publicKey + '\n';
        if (!writeTestFile(dir + QStringLiteral("/deploy.ini"), ini))
            return false;
        initAppEnvironment(dir);
        return g_appDirPath == dir + QLatin1Char('/');
    }

    bool installRecordingUpdater() const
    {
        return writeTestFile(updater, kRecordingUpdater, kExecutableMode);
    }

    // Every start of the recording updater, its arguments in order.
    QList<QStringList> updaterRuns() const
    {
        QList<QStringList> runs;
        const QStringList blocks = QString::fromUtf8(readTestFile(updateRuns)).split(QStringLiteral("--\n"),
                                                                                     Qt::SkipEmptyParts);
        for (const QString &block : blocks) {
            QStringList lines = block.split(QLatin1Char('\n'));
            lines.removeLast(); // after the last line end
            const int count = lines.value(0).toInt();
            lines.removeFirst();
            runs << (lines.size() == count ? lines : QStringList{QStringLiteral("malformed")} + lines);
        }
        return runs;
    }
};

// A loopback port nothing listens on: one the system just handed out and
// took back.
inline quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The dialog's network manager: every reply of the dialog passes its
// finished(), which tests count with a QSignalSpy.
inline QNetworkAccessManager *managerOf(QtUpdateDialog *dialog)
{
    qRegisterMetaType<QNetworkReply *>(); // for spies on finished()
    return dialog->findChild<QNetworkAccessManager *>();
}

// The base64 signature of the statement for app, version and bytes under
// keys, in a file for --signature.
inline QString writeSignatureFile(const QTemporaryDir &dir, const PackageSignature::KeyPair &keys,
                                  const QByteArray &bytes, const QString &version,
                                  const QString &app = Platform::qAppName())
{
    const QString path = dir.filePath(QStringLiteral("signature.txt"));
    QBuffer package;
    package.setData(bytes);
    if (!package.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray signature = PackageSignature::signPackage(keys.secretKey, app, version, &package);
    return !signature.isEmpty() && writeTestFile(path, signature + '\n') ? path : QString();
}

// Runs the application's event loop, as main() does, until something quits
// it; returns exec()'s status, or kNotQuit when nothing did within the time
// a hand-over can possibly take.
inline constexpr int kNotQuit = 99;
inline int runUntilQuit()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kNotQuit); });
    watchdog.start(120000);
    return QCoreApplication::exec();
}
