#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QtTerminalWidget;
class QtTitleBar;

// Creates or updates the manifest checkout under the workspace root and shows
// the repository tool's output while it runs. Made once by the main window,
// which connects signalInitManifest to QtRepoCmd::setArguments and
// QtRepoCmd::signalReadData to SltReadyFromCmd; the same dialog serves every
// sync and is not deleted on close.
class QtRepoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QtRepoDialog(QWidget *parent = nullptr);
    ~QtRepoDialog() override;

    // One manifest sync: checks that git answers to "git --version", then asks
    // for `sync` when the checkout exists, else for `init` from the repository
    // record of the user store, and runs the dialog modally until it closes
    // (by itself on success, by the user otherwise). Without git, or with a
    // repository record whose URL or branch starts with "-", a warning box is
    // shown instead and nothing runs. Returns at once while the dialog is
    // already showing.
    void initManifest();

    // The checkout, "<workspace>/.repo/manifests/", with the trailing "/".
    QString manifestsPath() const;
    // The same for the workspace of g_parentDirPath, without a dialog.
    static QString workspaceManifestsPath();

    QtTerminalWidget *terminal() const { return m_terminal; }
    QtTitleBar *titleBar() const { return m_titleBar; }

    static constexpr int kWidth = 600;
    static constexpr int kHeight = 400;
    // git must answer within this time, to start and again to end.
    static constexpr int kGitTimeoutMs = 30000;

signals:
    void signalInitManifest(QStringList argus);

public slots:
    // Output and result of the manifest command (RepoResultState); success
    // closes the dialog. Output after the dialog has closed is still appended.
    void SltReadyFromCmd(QString strResult, int state);

private:
    void initWidget();

    QtTitleBar *m_titleBar = nullptr;
    QLabel *m_label = nullptr;
    QtTerminalWidget *m_terminal = nullptr;
    QString m_repoPath;
};
