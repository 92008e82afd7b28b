// The update dialog as a window: what it shows before any answer and how it
// goes away. Its answers are in tst_updatecheck and tst_updatedownload.

#include "qttitlebar.h"
#include "updateinstallation.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

class TestQtUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initialLook();
    void deletedOnClose_data();
    void deletedOnClose();
};

// Checks the dialog right after construction, before any answer to its version check can arrive.
void TestQtUpdateDialog::initialLook()
{
    UpdateInstallation inst;
    // A closed port means no server ever answers, so the dialog stays in its checking state for
    // every comparison below.
    QVERIFY(inst.prepare(closedPort(), QByteArray()));
    QWidget mainWindow;
    // A QPointer is used because the dialog deletes itself on close; here it is deleted explicitly
    // at the end.
    QPointer<QtUpdateDialog> dialog = new QtUpdateDialog(&mainWindow);

    QCOMPARE(dialog->parentWidget(), &mainWindow);
    QVERIFY(dialog->isWindow());
    QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->minimumSize(), QSize(350, 180));
    QCOMPARE(dialog->metaObject()->className(), "QtUpdateDialog"); // the style sheet's selector
    QCOMPARE(dialog->titleBar()->titleBarType(), int(QtTitleBar::DialogTitle));
    QLabel *title = dialog->titleBar()->findChild<QLabel *>(QStringLiteral("winTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("版本更新[1.0.2.6]"));
    QCOMPARE(dialog->statusLabel()->text(), UpdateText::kChecking);
    QVERIFY(dialog->notesView()->toPlainText().isEmpty());
    QCOMPARE(dialog->updateButton()->text(), QStringLiteral("更新"));
    // Update stays disabled until an answer offers a newer version.
    QVERIFY(!dialog->updateButton()->isEnabled());
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("取消"));
    QVERIFY(dialog->cancelButton()->isEnabled());
    // The progress bar only appears once a download starts.
    QVERIFY(dialog->progressBar()->isHidden());
    QVERIFY(!dialog->progressBar()->isTextVisible());
    QCOMPARE(dialog->progressBar()->height(), 2);
    QCOMPARE(dialog->notesView()->height(), 120);
    QVERIFY(dialog->packagePath().isEmpty());
    delete dialog;
}

// Each row is one way of closing; both must end with the dialog deleted.
void TestQtUpdateDialog::deletedOnClose_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::newRow("取消") << false;
    QTest::newRow("title bar's close button") << true;
}

void TestQtUpdateDialog::deletedOnClose()
{
    QFETCH(bool, byTitleBar);
    UpdateInstallation inst;
    QVERIFY(inst.prepare(closedPort(), QByteArray()));
    QWidget mainWindow;
    mainWindow.show();
    QPointer<QtUpdateDialog> dialog = new QtUpdateDialog(&mainWindow);
    // The parent is shown and the dialog exposed first, so closing goes through real windows.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    if (byTitleBar)
        emit dialog->titleBar()->signalCloseWindow();
    else
        dialog->cancelButton()->click();
    // WA_DeleteOnClose deletes through deleteLater, so the QPointer only clears after the event
    // loop runs, hence QTRY.
    QTRY_VERIFY(dialog.isNull());
    // Closing the dialog must not close or hide its parent.
    QVERIFY(mainWindow.isVisible());
}

QTEST_MAIN(TestQtUpdateDialog)
#include "tst_qtupdatedialog.moc"
