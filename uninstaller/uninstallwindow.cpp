#include "uninstallwindow.h"
#include "ui_uninstallwindow.h"

#include "directorydeleter.h"
#include "platform.h"
#include "processterminator.h"
#include "uninstalltarget.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QTextCursor>

// Outside any namespace, as Q_INIT_RESOURCE requires; a static library's
// resources are registered only when asked for.
static void initUninstallerResources()
{
    Q_INIT_RESOURCE(uninstaller);
}

UninstallWindow::UninstallWindow(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::UninstallWindow>())
    , m_targetDir(Platform::executableDirPath())
    , m_killStep([](const QString &installDir) {
          ProcessTerminator::terminate(UninstallTarget::mainProgramPath(installDir));
      })
{
    initUninstallerResources();
    ui->setupUi(this);
    // The style sheet's border and background reach a subclass of QWidget
    // only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

UninstallWindow::~UninstallWindow() = default;

QString UninstallWindow::targetDirectory() const
{
    return m_targetDir;
}

void UninstallWindow::setTargetDirectory(const QString &dir)
{
    m_targetDir = dir;
}

void UninstallWindow::setKillStep(KillStep step)
{
    m_killStep = std::move(step);
}

void UninstallWindow::on_btnOk_clicked()
{
    // The box asks what the first page asks.
    const auto answer = QMessageBox::question(this, QStringLiteral("卸载确认"), ui->label_3->text(),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    const UninstallTarget::Refusal refusal = UninstallTarget::check(m_targetDir);
    if (refusal != UninstallTarget::Refusal::None) {
        // The window stays open so that the user can read why.
        showLogPage();
        appendLog(UninstallTarget::message(refusal, m_targetDir));
        return;
    }

    // No events are processed from here on: the window closes as soon as the
    // deletion returns.
    killMainProgram();
    showLogPage();
    deleteDirectory(m_targetDir);
    close();
}

void UninstallWindow::killMainProgram()
{
    if (m_killStep)
        m_killStep(m_targetDir);
}

void UninstallWindow::deleteDirectory(const QString &path)
{
    DirectoryDeleter([this](const QString &line) { appendLog(line); }).deleteDirectory(path);
}

void UninstallWindow::showLogPage()
{
    ui->btnOk->setEnabled(false);
    ui->stackedWidget->setCurrentWidget(ui->page_4);
}

// Plain text, one paragraph per line: file names are never read as markup.
void UninstallWindow::appendLog(const QString &text)
{
    QTextCursor cursor(ui->textBrowser->document());
    cursor.movePosition(QTextCursor::End);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!ui->textBrowser->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(line);
    }
}

void UninstallWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPos() - pos();
    }
    QWidget::mousePressEvent(event);
}

void UninstallWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void UninstallWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
