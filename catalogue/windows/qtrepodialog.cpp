/*
 * Runs one manifest sync in a modal, frameless dialog. initManifest checks that git answers and
 * chooses the arguments: sync when the manifests checkout exists, otherwise init built from the
 * stored repository record. It emits those arguments for the command runner and then blocks in
 * exec(). The runner's output comes back through SltReadyFromCmd, which appends it to the terminal
 * view and closes the dialog on success.
 */
#include "qtrepodialog.h"

#include "appenvironment.h"
#include "manifestcommand.h"
#include "qtmessagebox.h"
#include "qtsqlitemanager.h"
#include "qtterminalwidget.h"
#include "qttitlebar.h"
#include "reporesultstate.h"
#include "workspacelayout.h"

#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

namespace {

constexpr char kTitle[] = "终端输出";
constexpr char kSyncingText[] = "正在同步资料清单...";
constexpr char kConnectingText[] = "正在连接资源服务器，请稍后...\n";
constexpr char kWarningTitle[] = "告警";
constexpr char kNoGitText[] = "当前系统未安装[Git]客户端，请安装后再试！";
constexpr char kBadRecordText[] = "资料清单仓库配置错误，请检查后再试！";
constexpr char kGitProgram[] = "git";
constexpr char kGitVersionMark[] = "git version";

// True when git runs and names its version. The process is a local: a git
// that has not ended when the waits run out is killed with it.
bool gitAnswers()
{
    QProcess git;
    git.start(QLatin1String(kGitProgram), {QStringLiteral("--version")}, QIODevice::ReadWrite);
    if (!git.waitForStarted(QtRepoDialog::kGitTimeoutMs))
        return false;
    // git gets no input; closing its stdin makes any read of it end at once instead of waiting.
    git.closeWriteChannel();
    // The result is ignored: output buffered so far is still checked, so a git that printed its
    // version but did not end in time still passes.
    git.waitForFinished(QtRepoDialog::kGitTimeoutMs);
    const QByteArray output = git.readAllStandardOutput();
    // The mark is searched anywhere in the output, so text before or after it does not matter.
    return QString::fromLocal8Bit(output.constData(), output.size()).contains(QLatin1String(kGitVersionMark));
}

void warn(const char *text)
{
    QtMessageBox::warning(QString::fromUtf8(text), QString::fromUtf8(kWarningTitle));
}

} // namespace

namespace {
QString workspaceRepoPath()
{
    // g_parentDirPath is read at each call, so workspaceManifestsPath follows later changes to it,
    // while m_repoPath keeps the value taken at construction.
    return g_parentDirPath + QLatin1String(WorkspaceLayout::kRepoDir) + QLatin1Char('/');
}
} // namespace

QtRepoDialog::QtRepoDialog(QWidget *parent)
    : QDialog(parent)
    , m_repoPath(workspaceRepoPath())
{
    initWidget();
}

QtRepoDialog::~QtRepoDialog() = default;

void QtRepoDialog::initWidget()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);

    m_titleBar = new QtTitleBar(this, QtTitleBar::DialogTitle);
    m_titleBar->setTitle(QString::fromUtf8(kTitle));
    // Closing from the title bar rejects, which ends the exec() in initManifest.
    connect(m_titleBar, &QtTitleBar::signalCloseWindow, this, &QDialog::reject);

    m_label = new QLabel(QString::fromUtf8(kSyncingText), this);
    m_terminal = new QtTerminalWidget(this);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(10);
    content->addWidget(m_label, 0);
    // Stretch 1 gives the terminal all spare height; the label keeps its natural size.
    content->addWidget(m_terminal, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addLayout(content, 1);
}

QString QtRepoDialog::manifestsPath() const
{
    return m_repoPath + QLatin1String(WorkspaceLayout::kManifestsDir) + QLatin1Char('/');
}

QString QtRepoDialog::workspaceManifestsPath()
{
    return workspaceRepoPath() + QLatin1String(WorkspaceLayout::kManifestsDir) + QLatin1Char('/');
}

void QtRepoDialog::initManifest()
{
    // exec() delivers events, so a second call can arrive while the dialog is up; returning here
    // avoids starting another command and nesting exec().
    if (isVisible())
        return;
    if (!gitAnswers()) {
        warn(kNoGitText);
        return;
    }

    QStringList arguments;
    // Only the existence of the manifests directory decides between sync and init.
    if (QDir(manifestsPath()).exists()) {
        arguments = ManifestCommand::syncArguments();
    } else {
        QString url, name;
        int type = 0;
        QtSqliteManager::instance()->readGitConfig(url, name, type);
        const QString branch = QtSqliteManager::manifestBranch(name, type);
        arguments = ManifestCommand::initArguments(url, branch);
        // An empty list is how initArguments refuses the record; the values are logged and nothing
        // is emitted.
        if (arguments.isEmpty()) {
            qWarning() << "manifest repository record refused, it would read as an option:" << url << branch;
            warn(kBadRecordText);
            return;
        }
    }

    // The buffer is reset before the command starts, so its output continues after this text.
    m_terminal->setTerminalText(QString::fromUtf8(kConnectingText));
    // The signal is emitted before exec(), so the command is handed over before the dialog blocks.
    emit signalInitManifest(arguments);
    exec();
}

void QtRepoDialog::SltReadyFromCmd(QString strResult, int state)
{
    m_terminal->insertTerminalText(strResult);
    // Any other state leaves the dialog open, with its output, until the user closes it.
    if (state == RepoResultSuccess)
        reject();
}
