#pragma once

#include "installationaccess.h"

#include <QDialog>
#include <QFile>
#include <QPointer>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QtTitleBar;

// The update check: asks the update server (deployment values UpdateServer
// and UpdatePort, plain HTTP) for the newest version 300 ms after
// construction, offers a newer one with its release notes (plain text),
// downloads the package on "更新" into the installation's temp folder and
// hands over to the updater.
//
// The main window makes one per "检查更新" and runs it modally; it deletes
// itself when closed, and a download in progress ends with it:
//     (new QtUpdateDialog(this))->exec();
//
// An installation that this user cannot update (InstallationAccess::
// forUpdates: another user's, one on a disk without Linux permissions, a
// temp/ that is no private folder) is told so in the notes when the dialog
// opens, in the user's language; the check still runs, but a newer version
// is shown with that text instead of being offered, and "更新" stays off.
// The same check runs again when "更新" is pressed, before anything is asked
// for.
//
// Download: "update.tmp" in temp/ is removed when a download starts; the
// package's name comes from Content-Disposition (see packageFileName; a
// refused name is a format error and nothing is renamed or deleted), an old
// file of that name and its note are removed at the first chunk, and
// "update.tmp" is made anew then and kept open to receive the body. Both
// requests go through BoundedNetworkAccessManager, asked for uncompressed
// (nothing is inflated), and the body is read through a buffer of
// kDownloadBufferBytes, so memory stays bounded whatever the server sends and
// however it frames it; an answer whose head passes its bound is one that
// broke off. A download may take updateSizeLimit() of the free space of temp/: a
// larger Content-Length is refused before anything is written, and a body
// that grows past it is stopped there. Once the whole body has arrived
// without error (with or without Content-Length), the open "update.tmp" is
// checked (PackageSignature::checkPackage: the X-Package-Signature header
// must sign the statement for Platform::qAppName(), the offered version and
// these bytes under the deployment's UpdatePublicKey, and the version must be
// newer than the program's); only then does it take the package's name, with
// the note <package>.sig (version and signature) beside it for Update. A
// package that fails the check, is too large or breaks off is deleted; a
// refused one is a format error, one that broke off (a network error, an
// error status, or a chunk that could not be written) says so and may be
// tried again with "更新". One press starts one download.
//
// Files in temp/ are made and renamed without following links (see
// NoFollowFile): a link planted there at any of the dialog's names, before
// or during a download, is replaced, never written through, and a package
// whose "update.tmp" was swapped for something else is refused.
//
// Hand-over, at most once: Update (in the installation directory, which is
// also its working directory) is started detached with exactly two arguments,
// the package path and Platform::qAppName(). Only when it started does the
// dialog leave its parent, close the parent's window and quit the
// application (exec() then returns and the dialog is deleted); Update waits
// a second before it touches the installation. When it cannot be started the
// dialog stays open, says so, and the program goes on.
class QtUpdateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QtUpdateDialog(QWidget *parent);
    ~QtUpdateDialog() override;

    // See versionNumber() in updateversion.h.
    static quint32 versionNumber(const QString &text);

    QLabel *statusLabel() const { return m_statusLabel; }
    QTextBrowser *notesView() const { return m_notesView; }
    QPushButton *updateButton() const { return m_btnUpdate; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QtTitleBar *titleBar() const { return m_titleBar; }
    // temp/ + the name from the reply; empty until a download's first chunk.
    QString packagePath() const { return m_packagePath; }

    // Bytes free for temp/; negative when unknown. The file system's own
    // figure unless a test sets another; read when a download starts.
    using FreeSpace = std::function<qint64(const QString &dir)>;
    void setFreeSpace(FreeSpace freeSpace) { m_freeSpace = std::move(freeSpace); }

    static constexpr char kUpdateButtonText[] = "更新";
    static constexpr int kCheckDelayMs = 300;
    // A version answer is a version and its release notes; one that grows
    // past this is cut off and the check fails.
    static constexpr qint64 kVersionReplyLimit = 64 * 1024;
    // The most of a package held in memory at once, on its way to update.tmp.
    static constexpr qint64 kDownloadBufferBytes = 1024 * 1024;

private slots:
    void SltCheckVersion();
    // Every reply of the manager ends here: the version check's and the
    // download's.
    void SltNetworkReply(QNetworkReply *reply);
    void SltDownloadFile();
    void SltReadFiles();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    enum class DownloadState {
        Idle,      // none yet, or the last one broke off
        Receiving,
        Refused,   // format error: ended, nothing handed over
        Complete,  // the whole body arrived; checked and handed over or refused
    };

    void initWidget();
    QNetworkRequest serverRequest(const QString &route) const;
    void showVersionReply(const QByteArray &body);
    void downloadEnded();
    bool startBuffer();
    bool takeAvailable();
    bool writeAvailable();
    bool renameBuffer();
    void dropBuffer();
    void finishDownload();
    bool acceptBuffer(const QByteArray &signature);
    void refusePackage();
    void breakOff();
    void handOver();
    // Checks whether this user can update the installation
    // (InstallationAccess, which prepares temp/), keeps the problem for the
    // version reply and logs why not; true when nothing stands in the way.
    bool checkAccess();
    void appendNote(const QString &text);

    QtTitleBar *m_titleBar = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTextBrowser *m_notesView = nullptr;
    QPushButton *m_btnUpdate = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_downloadReply;
    DownloadState m_downloadState = DownloadState::Idle;
    QString m_tempDir;
    QString m_tmpFile;
    QFile m_buffer; // update.tmp, open from the first chunk to the download's end
    QString m_packagePath;
    QString m_offeredVersion;
    FreeSpace m_freeSpace;
    qint64 m_sizeLimit = 0;
    qint64 m_written = 0;
    InstallationAccess::Problem m_accessProblem = InstallationAccess::Problem::None;
};
