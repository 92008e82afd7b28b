/*
 * Runs update recovery before any window appears. It keeps the start in a local event loop while a
 * wait note is on screen, then reports a set-aside update or a mixed installation in a message
 * box.
 */
#include "recoveryatstart.h"

#include "menucommand.h"
#include "qtmessagebox.h"
#include "qtsingleapplication.h"
#include "qtupdatedialog.h"
#include "qtwaitdialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace {

// Fills %1 with the check-update menu text and %2 with the update dialog's button text, so the
// message names them exactly as the user sees them.
QString withWhatToDo(const char *text)
{
    return QString::fromUtf8(text).arg(QString::fromUtf8(MenuText::kCheckUpdate),
                                       QString::fromUtf8(QtUpdateDialog::kUpdateButtonText));
}

} // namespace

UpdateRecovery::Outcome recoverUpdateAtStart(const QString &appDirPath, int timeoutMs)
{
    if (!UpdateRecovery::isNeeded(appDirPath))
        return UpdateRecovery::Outcome::NotNeeded;

    UpdateRecovery recovery(appDirPath);
    recovery.setTimeout(timeoutMs);
    // Guarded so that the hide below is skipped if the note is destroyed while the loop runs.
    const QPointer<QtWaitDialog> note = QtWaitDialog::instance();
    note->showMessage(QString::fromUtf8(kRecoveryNote), -1, false);
    // A second start meanwhile finds the note rather than nothing.
    auto *app = qobject_cast<QtSingleApplication *>(QCoreApplication::instance());
    if (app)
        app->setActivationWindow(note, true);

    QEventLoop loop;
    QObject::connect(&recovery, &UpdateRecovery::finished, &loop, &QEventLoop::quit);
    recovery.start();
    // Recovery may already be finished when start returns; exec would then wait for a signal that
    // has already fired.
    if (!recovery.isFinished())
        loop.exec();

    // Cleared so a later second start is not sent to the hidden note.
    if (app)
        app->setActivationWindow(nullptr, false);
    if (note)
        note->hide();
    const UpdateRecovery::Outcome outcome = recovery.outcome();
    // Any other outcome shows nothing.
    if (outcome == UpdateRecovery::Outcome::SetAside)
        QtMessageBox::information(withWhatToDo(kRecoverySetAsideText), QString::fromUtf8(kRecoverySetAsideTitle),
                                  recovery.reason());
    else if (UpdateRecovery::leavesMixedInstallation(outcome))
        QtMessageBox::warning(withWhatToDo(kRecoveryFailedText), QString::fromUtf8(kRecoveryFailedTitle),
                              recovery.reason());
    return outcome;
}
