#include "qtupdatedialog.h"

#include "appenvironment.h"
#include "boundednetworkaccessmanager.h"
#include "boundedreply.h"
#include "deployment.h"
#include "installationaccess.h"
#include "installationlayout.h"
#include "nofollowfile.h"
#include "packagefilename.h"
#include "packagesignature.h"
#include "palette.h"
#include "platform.h"
#include "programversion.h"
#include "qttitlebar.h"
#include "startup.h"
#include "updatesizelimit.h"
#include "updateversion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("版本更新[%1]");
const QString kTextCancel = QStringLiteral("取消");
const QString kStatusChecking = QStringLiteral("正在检查更新，请稍后...");
const QString kStatusFailed = QStringLiteral("更新失败，请检查网络连接！~");
const QString kStatusUpToDate = QStringLiteral("当前版本已经是最新版本！");
const QString kStatusNewVersion = QStringLiteral("检测到新版本: V");
const QString kNoteAskDownload = QStringLiteral("\n是否立即下载新版本?");
const QString kNoteHandedOver = QStringLiteral("文件更新完成，正在解压文件,稍后自动重启！");
const QString kNoteFormatError = QStringLiteral("升级文件格式解析错误！请联系管理员！");
const QString kNoteDownloadFailed = QStringLiteral("下载更新文件失败，请检查网络连接后重试！");
const QString kNoteUpdaterNotStarted = QStringLiteral("无法启动升级程序，本次更新未完成，程序将继续运行。");

constexpr char kVersionRoute[] = "/cv/";
constexpr char kPackageRoute[] = "/up/";
constexpr char kVersionKey[] = "verNum";
constexpr char kNotesKey[] = "verInfo";
constexpr char kBufferFileName[] = "update.tmp";
constexpr char kContentDisposition[] = "Content-Disposition";
constexpr char kRequestContentType[] = "application/x-www-form-urlencoded";

constexpr int kMinimumWidth = 350;
constexpr int kMinimumHeight = 180;
constexpr int kStatusMinHeight = 30;
constexpr int kNotesHeight = 120;
constexpr int kProgressHeight = 2;
constexpr int kBottomBarHeight = 35;
// The bar shows shares of the whole, so packages beyond an int's range fit.
constexpr int kProgressSteps = 1000;

bool isSuccessStatus(int httpStatus)
{
    return httpStatus >= 200 && httpStatus < 300;
}
} // namespace

QtUpdateDialog::QtUpdateDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    m_tempDir = g_appDirPath + QLatin1String(kTempDirName);
    m_tmpFile = m_tempDir + QLatin1Char('/') + QLatin1String(kBufferFileName);
    m_freeSpace = freeBytesAt;
    initWidget();

    // Said at once, before anything is offered: the check still shows
    // whether a newer version exists.
    if (!checkAccess())
        appendNote(InstallationAccess::updateText(m_accessProblem));

    m_manager = new BoundedNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &QtUpdateDialog::SltNetworkReply);
    QTimer::singleShot(kCheckDelayMs, this, &QtUpdateDialog::SltCheckVersion);
}

QtUpdateDialog::~QtUpdateDialog()
{
    // The manager and its replies go with the children, after this body: no
    // reply may reach the slots of a dialog that is being taken apart.
    m_manager->disconnect(this);
    if (m_downloadReply)
        m_downloadReply->disconnect(this);
    // A download that ends with the dialog leaves no part behind.
    if (m_downloadState == DownloadState::Receiving)
        dropBuffer();
}

quint32 QtUpdateDialog::versionNumber(const QString &text)
{
    return ::versionNumber(text);
}

void QtUpdateDialog::initWidget()
{
    m_titleBar = new QtTitleBar(this, QtTitleBar::DialogTitle);
    m_titleBar->setLogo(QPixmap());
    m_titleBar->setTitle(kTitle.arg(applicationVersionText()));
    connect(m_titleBar, &QtTitleBar::signalCloseWindow, this, &QDialog::close);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(kProgressHeight);
    m_progressBar->hide();

    m_statusLabel = new QLabel(kStatusChecking, this);
    // The version in it comes from the server: plain text, and never a reason
    // to widen the dialog.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_statusLabel->setMinimumHeight(kStatusMinHeight);

    auto *splitLine = new QFrame(this);
    splitLine->setObjectName(QStringLiteral("splitLine"));
    splitLine->setFixedHeight(1);

    m_notesView = new QTextBrowser(this);
    m_notesView->setFixedHeight(kNotesHeight);
    m_notesView->setUndoRedoEnabled(false);
    m_notesView->setOpenLinks(false);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(15, 0, 15, 10);
    content->setSpacing(0);
    content->addWidget(m_statusLabel);
    content->addWidget(splitLine);
    content->addWidget(m_notesView, 1);

    auto *bottomBar = new QWidget(this);
    bottomBar->setFixedHeight(kBottomBarHeight);
    bottomBar->setStyleSheet(QStringLiteral("QWidget {background-color: %1;}").arg(QLatin1String(Palette::kLightBar)));
    m_btnUpdate = new QPushButton(QString::fromUtf8(kUpdateButtonText), bottomBar);
    m_btnUpdate->setEnabled(false);
    m_btnCancel = new QPushButton(kTextCancel, bottomBar);
    auto *buttons = new QHBoxLayout(bottomBar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addWidget(m_btnUpdate, 1, Qt::AlignCenter);
    buttons->addWidget(m_btnCancel, 1, Qt::AlignCenter);
    connect(m_btnUpdate, &QPushButton::clicked, this, &QtUpdateDialog::SltDownloadFile);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addLayout(content, 1);
    layout->addWidget(m_progressBar);
    layout->addWidget(bottomBar);
}

QNetworkRequest QtUpdateDialog::serverRequest(const QString &route) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(deployment().updateServer);
    url.setPort(updatePortNumber());
    url.setPath(route + QLatin1String(kProductName));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QLatin1String(kRequestContentType));
    BoundedReply::prepare(request);
    return request;
}

void QtUpdateDialog::SltCheckVersion()
{
    BoundedReply::limit(m_manager->get(serverRequest(QLatin1String(kVersionRoute))), kVersionReplyLimit);
}

void QtUpdateDialog::SltNetworkReply(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply == m_downloadReply) {
        downloadEnded();
        return;
    }
    // An answer too large to be one is no answer the server meant to give.
    if (BoundedReply::isTooLarge(reply)) {
        m_statusLabel->setText(kStatusFailed);
        return;
    }
    // No answer or a network error leaves an empty body: the status stays.
    const QByteArray body = reply->readAll();
    if (!body.isEmpty())
        showVersionReply(body);
}

void QtUpdateDialog::showVersionReply(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        m_statusLabel->setText(kStatusFailed);
        return;
    }
    if (!document.isObject())
        return;
    const QJsonObject answer = document.object();
    const QString version = answer.value(QLatin1String(kVersionKey)).toString();
    if (versionNumber(version) <= ownVersionNumber()) {
        m_statusLabel->setText(kStatusUpToDate);
        return;
    }
    m_offeredVersion = version;
    m_statusLabel->setText(kStatusNewVersion + version);
    m_notesView->setPlainText(answer.value(QLatin1String(kNotesKey)).toString());
    // An installation that cannot take the update is not offered it.
    if (m_accessProblem != InstallationAccess::Problem::None) {
        appendNote(InstallationAccess::updateText(m_accessProblem));
        return;
    }
    m_btnUpdate->setEnabled(true);
    appendNote(kNoteAskDownload);
}

void QtUpdateDialog::SltDownloadFile()
{
    // One press, one download.
    if (m_downloadState == DownloadState::Receiving)
        return;
    // The package goes to temp/, which must be the user's and private (what
    // others put there while it was open goes now), and Update must be able
    // to install it: asked again, the installation may have changed since
    // the dialog opened.
    if (!checkAccess()) {
        m_btnUpdate->setEnabled(false);
        appendNote(InstallationAccess::updateText(m_accessProblem));
        return;
    }
    m_progressBar->setRange(0, kProgressSteps);
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_btnUpdate->setEnabled(false);
    dropBuffer();
    m_packagePath.clear();
    m_sizeLimit = updateSizeLimit(m_freeSpace(m_tempDir));
    m_written = 0;
    m_downloadState = DownloadState::Receiving;

    m_downloadReply = m_manager->get(serverRequest(QLatin1String(kPackageRoute)));
    // Qt stops reading from the connection while this much waits unread.
    m_downloadReply->setReadBufferSize(kDownloadBufferBytes);
    connect(m_downloadReply, &QNetworkReply::downloadProgress, this, &QtUpdateDialog::downloadProgress);
    connect(m_downloadReply, &QNetworkReply::readyRead, this, &QtUpdateDialog::SltReadFiles);
}

void QtUpdateDialog::SltReadFiles()
{
    QNetworkReply *reply = m_downloadReply;
    if (!reply || m_downloadState != DownloadState::Receiving)
        return;
    if (m_packagePath.isEmpty()) {
        // An error page is no package, and not worth reading: the download
        // has broken off.
        if (!isSuccessStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())) {
            reply->abort(); // its finished signal finds the download still receiving
            return;
        }
        const QString name = packageFileName(reply->rawHeader(kContentDisposition));
        if (name.isEmpty()) {
            refusePackage();
            // Ends the transfer; its finished signal finds the download refused.
            reply->abort();
            return;
        }
        // Too large to be taken at all: refused before anything is written.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_sizeLimit) {
            refusePackage();
            reply->abort();
            return;
        }
        m_packagePath = m_tempDir + QLatin1Char('/') + name;
        NoFollowFile::removeEntry(m_packagePath);
        NoFollowFile::removeEntry(m_packagePath + QLatin1String(PackageSignature::kSignatureFileSuffix));
        if (!startBuffer()) {
            breakOff();
            reply->abort();
            return;
        }
    }
    if (!takeAvailable())
        reply->abort(); // its finished signal finds the download ended
}

// update.tmp made anew, whatever stood at its name, and held open.
bool QtUpdateDialog::startBuffer()
{
    m_buffer.close();
    return NoFollowFile::replace(&m_buffer, m_tmpFile, QIODevice::ReadWrite);
}

// Appends what the reply holds to the buffer file, within the size limit.
// False when the download has ended on it: refused for passing the limit, or
// broken off because the chunk could not be stored.
bool QtUpdateDialog::takeAvailable()
{
    if (m_written + m_downloadReply->bytesAvailable() > m_sizeLimit) {
        refusePackage();
        return false;
    }
    if (!writeAvailable()) {
        breakOff();
        return false;
    }
    return true;
}

bool QtUpdateDialog::writeAvailable()
{
    const QByteArray chunk = m_downloadReply->readAll();
    m_written += chunk.size();
    return m_buffer.write(chunk) == chunk.size() && m_buffer.flush();
}

void QtUpdateDialog::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (bytesTotal > 0) {
        m_progressBar->setRange(0, kProgressSteps);
        m_progressBar->setValue(int(qMin(bytesReceived, bytesTotal) * kProgressSteps / bytesTotal));
    } else {
        m_progressBar->setRange(0, 0); // no length: a busy bar
    }

    // The reply reports once more when it has finished, after its last chunk
    // was read; without a length (-1) the end of the body is the whole.
    QNetworkReply *reply = m_downloadReply;
    const bool complete = reply && reply->isFinished() && reply->error() == QNetworkReply::NoError
                          && (bytesTotal < 0 || bytesReceived >= bytesTotal);
    if (!complete || m_downloadState != DownloadState::Receiving)
        return;
    m_progressBar->setRange(0, kProgressSteps);
    m_progressBar->setValue(kProgressSteps);
    finishDownload();
}

void QtUpdateDialog::finishDownload()
{
    m_downloadState = DownloadState::Complete;
    if (m_packagePath.isEmpty()) {
        refusePackage();
        return;
    }
    // What the last chunk left in the reply.
    if (m_downloadReply->bytesAvailable() > 0 && !takeAvailable())
        return;
    const QByteArray signature = m_downloadReply->rawHeader(PackageSignature::kSignatureHeader).trimmed();
    if (!acceptBuffer(signature) || !renameBuffer()) {
        refusePackage();
        return;
    }
    const QString note = m_packagePath + QLatin1String(PackageSignature::kSignatureFileSuffix);
    if (!PackageSignature::writeSignatureNote(note, {m_offeredVersion, signature})) {
        NoFollowFile::removeEntry(note);
        NoFollowFile::removeEntry(m_packagePath);
        refusePackage();
        return;
    }
    handOver();
}

// The whole body in update.tmp, before it takes a usable name: signed for
// this program under the offered version, and that version newer than ours.
// Read through the file written, not through its name.
bool QtUpdateDialog::acceptBuffer(const QByteArray &signature)
{
    if (!m_buffer.isOpen() || !m_buffer.seek(0))
        return false;
    return PackageSignature::checkPackage(deployment().updatePublicKey.toLatin1(), signature, Platform::qAppName(),
                                          m_offeredVersion, applicationVersionText(), &m_buffer)
           == PackageSignature::Verdict::Accepted;
}

// update.tmp takes the package's name, in place of whatever is there. True
// only when what now has that name is the file written and checked: one put
// at update.tmp meanwhile is taken away again, never handed over.
bool QtUpdateDialog::renameBuffer()
{
    if (!NoFollowFile::rename(m_tmpFile, m_packagePath))
        return false;
    const bool same = NoFollowFile::isSameFile(m_buffer, m_packagePath);
    m_buffer.close();
    if (!same)
        NoFollowFile::removeEntry(m_packagePath);
    return same;
}

void QtUpdateDialog::dropBuffer()
{
    m_buffer.close();
    NoFollowFile::removeEntry(m_tmpFile);
}

// A download still receiving when its reply ends has broken off: whole
// bodies have been taken by downloadProgress before the reply's end.
void QtUpdateDialog::downloadEnded()
{
    m_downloadReply = nullptr;
    if (m_downloadState == DownloadState::Receiving)
        breakOff();
}

void QtUpdateDialog::breakOff()
{
    m_downloadState = DownloadState::Idle;
    dropBuffer();
    appendNote(kNoteDownloadFailed);
    m_btnUpdate->setEnabled(true);
}

void QtUpdateDialog::refusePackage()
{
    m_downloadState = DownloadState::Refused;
    dropBuffer();
    appendNote(kNoteFormatError);
}

void QtUpdateDialog::handOver()
{
    const QString updater = g_appDirPath + Platform::executableName(QLatin1String(Platform::kUpdaterProgram));
    if (!QProcess::startDetached(updater, {m_packagePath, Platform::qAppName()}, g_appDirPath)) {
        appendNote(kNoteUpdaterNotStarted);
        return;
    }
    appendNote(kNoteHandedOver);
    // Out of the parent first, so that closing the main window cannot take
    // the dialog with it while this slot runs.
    QWidget *former = parentWidget();
    setParent(nullptr);
    if (former)
        former->window()->close();
    QCoreApplication::quit();
}

bool QtUpdateDialog::checkAccess()
{
    const InstallationAccess::Verdict access = InstallationAccess::forUpdates(g_appDirPath);
    m_accessProblem = access.problem;
    if (!access.isOk())
        qWarning().noquote() << "update: not possible in this installation:" << access.detail;
    return access.isOk();
}

void QtUpdateDialog::appendNote(const QString &text)
{
    QTextCursor cursor(m_notesView->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_notesView->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    m_notesView->setTextCursor(cursor);
}
