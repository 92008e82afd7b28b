/*
 * Tests WaitingSpinnerWidget, a widget with a timer that rotates a ring of fading lines, and
 * QtWaitDialog, a shared dialog that shows a message above such a spinner. The spinner tests cover
 * default sizes and timer period, fallbacks for zero settings, start and stop, centring on the
 * parent, optionally disabling the parent, and the painted alpha of each line. The dialog tests
 * use its single instance, so `cleanup` stops it and restores the default accent after every test.
 * They check that a time limit applies only above 100 ms, that a new message replaces the old
 * text, colour and limit, that a hide by the caller also stops the spinner, and that a modal call
 * returns only once the wait is stopped.
 */
#include "appenvironment.h"
#include "qtwaitdialog.h"
#include "spinnermath.h"
#include "waitingspinnerwidget.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestQtWaitDialog : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // The singleton shared by all the dialog tests; tests do not delete it.
    QtWaitDialog *m_dialog = nullptr;

    // `Stop` is reached by name through the meta-object rather than by a direct call.
    void stopDialog() { QMetaObject::invokeMethod(m_dialog, "Stop"); }

    // Alpha of the pixel at (x, y) of the spinner painted on a transparent image.
    static int alphaAt(WaitingSpinnerWidget &spinner, int x, int y)
    {
        // A premultiplied ARGB image filled with transparency, so any alpha left after rendering
        // comes only from the spinner's painting.
        QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return qAlpha(image.pixel(x, y));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
        m_dialog = QtWaitDialog::instance();
        // A second `instance()` call returns the same object.
        QCOMPARE(QtWaitDialog::instance(), m_dialog);
    }

    void cleanup()
    {
        stopDialog();
        // Each dialog test may change the global accent, so it is put back to the default here.
        g_highlightColor = QLatin1String(kDefaultHighlightColor);
    }

    void spinnerDefaultsAndSetters()
    {
        QWidget parent;
        // The third argument decides whether the parent is disabled while the spinner runs (see
        // `spinnerStartStop`).
        WaitingSpinnerWidget spinner(&parent, true, true);
        QCOMPARE(spinner.size(), QSize(40, 40));
        QCOMPARE(spinner.timerPeriod(), 31);
        QCOMPARE(spinner.color(), QColor(Qt::black));
        QVERIFY(spinner.isHidden());
        QVERIFY(!spinner.isTimerActive());

        // A zero line count is replaced by the default count.
        spinner.setLineCount(0);
        QCOMPARE(spinner.lineCount(), SpinnerMath::kDefaultLineCount);
        // A zero speed is replaced by the default speed, so the timer period stays 31.
        spinner.setTurnsPerSecond(0);
        QCOMPARE(spinner.turnsPerSecond(), SpinnerMath::kDefaultTurnsPerSecond);
        QCOMPARE(spinner.timerPeriod(), 31);
        spinner.setLineWidth(30);
        QCOMPARE(spinner.size(), QSize(40, 40)); // the width does not enter the size
        spinner.setInnerRadius(20);
        spinner.setLineLength(5);
        // The size follows the inner radius and line length: 2 × (20 + 5) gives 50, while line
        // width plays no part.
        QCOMPARE(spinner.size(), QSize(50, 50));
    }

    void spinnerStartStop_data()
    {
        QTest::addColumn<bool>("disableParent");
        QTest::newRow("parent disabled while spinning") << true;
        QTest::newRow("parent left alone") << false;
    }
    void spinnerStartStop()
    {
        QFETCH(bool, disableParent);
        QWidget parent;
        parent.resize(200, 100);
        WaitingSpinnerWidget spinner(&parent, true, disableParent);
        parent.show();

        spinner.start();
        QVERIFY(spinner.isSpinning());
        QVERIFY(spinner.isVisible());
        QVERIFY(spinner.isTimerActive());
        QCOMPARE(parent.isEnabled(), !disableParent);
        // Centred on the parent: 200 / 2 − 20 and 100 / 2 − 20 for a 40 × 40 spinner.
        QCOMPARE(spinner.pos(), QPoint(100 - 20, 50 - 20));

        // Waits until the ring has moved at least two lines, so a reset on the second start would
        // show.
        QTRY_VERIFY(spinner.currentLine() >= 2);
        const int line = spinner.currentLine();
        spinner.start(); // a second start neither restarts nor resets
        QCOMPARE(spinner.currentLine(), line);

        spinner.stop();
        QVERIFY(!spinner.isSpinning());
        QVERIFY(spinner.isHidden());
        QVERIFY(!spinner.isTimerActive());
        QCOMPARE(spinner.currentLine(), 0);
        QVERIFY(parent.isEnabled());
        spinner.stop();
        QVERIFY(parent.isEnabled());
    }

    void spinnerPaintsClockwiseTrail()
    {
        // Four lines at 0, 90, 180 and 270 degrees; the lit line is opaque and
        // the ones behind it (counter-clockwise) fade by a quarter each.
        WaitingSpinnerWidget spinner(nullptr, false, false);
        spinner.setLineCount(4);
        spinner.setInnerRadius(10);
        spinner.setLineLength(10);
        spinner.setLineWidth(4);
        spinner.setMinimumTrailOpacity(0);
        spinner.setTrailFade(80);
        spinner.setColor(Qt::red);
        // With inner radius 10 and length 10 the widget is 40 pixels wide; each point lies 15
        // pixels from the centre, in the middle of one line.
        const QPoint right(35, 19), down(19, 35), left(4, 19), up(19, 4);
        QCOMPARE(alphaAt(spinner, right.x(), right.y()), 255);
        QVERIFY(qAbs(alphaAt(spinner, up.x(), up.y()) - 191) <= 3);
        QVERIFY(qAbs(alphaAt(spinner, left.x(), left.y()) - 128) <= 3);
        QVERIFY(qAbs(alphaAt(spinner, down.x(), down.y()) - 64) <= 3);

        // `rotate` is called by name to advance the ring one step without the timer.
        QMetaObject::invokeMethod(&spinner, "rotate");
        QCOMPARE(spinner.currentLine(), 1);
        QCOMPARE(alphaAt(spinner, down.x(), down.y()), 255);
        QVERIFY(qAbs(alphaAt(spinner, right.x(), right.y()) - 191) <= 3);

        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(&spinner, "rotate");
        QCOMPARE(spinner.currentLine(), 0); // wraps after the last line
    }

    void dialogLook()
    {
        QCOMPARE(m_dialog->size(), QSize(300, 100));
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The masked window type must be exactly Qt::Tool.
        QCOMPARE(m_dialog->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(m_dialog->windowModality(), Qt::ApplicationModal);
        // Opacity is compared with a tolerance, because a window stores it only approximately.
        QVERIFY(qAbs(m_dialog->windowOpacity() - 0.9) < 0.01);

        WaitingSpinnerWidget *spinner = m_dialog->spinner();
        // The dialog's spinner is 52 × 52, so its half size of 26 is used for centring below.
        QCOMPARE(spinner->size(), QSize(52, 52));
        QCOMPARE(spinner->timerPeriod(), 58);
        QCOMPARE(spinner->lineCount(), 17);
        QCOMPARE(spinner->cornerRoundness(), 70.0);
        QCOMPARE(spinner->minimumTrailOpacity(), 15.0);
        QCOMPARE(spinner->trailFade(), 70.0);
        QVERIFY(m_dialog->findChild<QLabel *>()->wordWrap());
    }

    void showWithoutLimitStaysUntilStopped()
    {
        // The spinner takes its colour from the global accent at the moment `showMessage` is
        // called.
        g_highlightColor = QStringLiteral("#ff0000");
        // -1 means no time limit, and false means the call returns at once instead of blocking.
        m_dialog->showMessage(QStringLiteral("正在清理文件，请稍后..."), -1, false);
        WaitingSpinnerWidget *spinner = m_dialog->spinner();
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_dialog->text(), QStringLiteral("正在清理文件，请稍后..."));
        QCOMPARE(spinner->color(), QColor(QStringLiteral("#ff0000")));
        QVERIFY(spinner->isSpinning());
        QVERIFY(!spinner->parentWidget()->isEnabled()); // the container, not the dialog
        QVERIFY(m_dialog->isEnabled());
        QVERIFY(!m_dialog->isTimed());
        // Centred in its container: half the container's size minus half the 52-pixel spinner.
        QCOMPARE(spinner->pos(), QPoint(spinner->parentWidget()->width() / 2 - 26,
                                        spinner->parentWidget()->height() / 2 - 26));

        // No limit was set, so the dialog is still showing after 300 ms.
        QTest::qWait(300);
        QVERIFY(m_dialog->isVisible());

        stopDialog();
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(!spinner->isSpinning());
        QVERIFY(spinner->parentWidget()->isEnabled());
    }

    void limit_data()
    {
        QTest::addColumn<int>("msec");
        QTest::addColumn<bool>("timed");
        QTest::newRow("100 ms sets no limit") << 100 << false;
        // The rows place the boundary between 100 ms, which sets no limit, and 101 ms, which is
        // timed.
        QTest::newRow("101 ms stops itself") << 101 << true;
        QTest::newRow("-1 sets no limit") << -1 << false;
    }
    void limit()
    {
        QFETCH(int, msec);
        QFETCH(bool, timed);
        m_dialog->showMessage(QStringLiteral("x"), msec, false);
        QCOMPARE(m_dialog->isTimed(), timed);
        if (timed) {
            // A timed dialog hides itself and also stops the spinner's timer.
            QTRY_VERIFY(!m_dialog->isVisible());
            QVERIFY(!m_dialog->spinner()->isTimerActive());
        } else {
            // 250 ms is longer than either of the short durations, so a limit that had been set
            // would already have ended the wait.
            QTest::qWait(250);
            QVERIFY(m_dialog->isVisible());
        }
    }

    void newMessageReplacesTextColourAndLimit()
    {
        m_dialog->showMessage(QStringLiteral("first"), 200, false);
        WaitingSpinnerWidget *spinner = m_dialog->spinner();
        // Lets the ring advance first, so a restart by the second message would show as a reset.
        QTRY_VERIFY(spinner->currentLine() >= 2);
        const int line = spinner->currentLine();

        g_highlightColor = QStringLiteral("#0000ff");
        m_dialog->showMessage(QStringLiteral("second"), -1, false);
        // A second message while the dialog is spinning does not restart the ring.
        QCOMPARE(spinner->currentLine(), line); // keeps its place in the ring
        QCOMPARE(m_dialog->text(), QStringLiteral("second"));
        QCOMPARE(spinner->color(), QColor(QStringLiteral("#0000ff")));
        // The first call's limit must not end the second, unlimited wait.
        QTest::qWait(400);
        QVERIFY(m_dialog->isVisible());
    }

    void hideByCallerStopsSpinner()
    {
        m_dialog->showMessage(QStringLiteral("x"), 5000, false);
        // A plain hide from the caller, not `Stop`, must also stop the timer, clear the limit and
        // re-enable the container.
        m_dialog->hide();
        WaitingSpinnerWidget *spinner = m_dialog->spinner();
        QVERIFY(!spinner->isTimerActive());
        QVERIFY(!m_dialog->isTimed());
        QVERIFY(spinner->parentWidget()->isEnabled());

        m_dialog->showMessage(QStringLiteral("again"), -1, false);
        QCOMPARE(spinner->currentLine(), 0);
        QVERIFY(spinner->isSpinning());
    }

    void execReturnsWhenStopped_data()
    {
        QTest::addColumn<int>("msec");
        QTest::newRow("stopped by its limit") << 150;
        QTest::newRow("stopped by the owner") << -1;
    }
    void execReturnsWhenStopped()
    {
        QFETCH(int, msec);
        bool sawModal = false;
        // The timer fires inside the blocking `showMessage` call, while its modal wait is running.
        QTimer::singleShot(50, this, [&] {
            sawModal = QApplication::activeModalWidget() == m_dialog && m_dialog->isVisible();
            // With no limit, only this `Stop` can end the wait; with a limit, the dialog ends it
            // itself.
            if (msec < 0)
                stopDialog();
        });
        // Blocks here until the limit expires or `Stop` is called.
        m_dialog->showMessage(QStringLiteral("modal"), msec, true);
        // Proves that the dialog was the active modal widget and visible during the wait.
        QVERIFY(sawModal);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(!m_dialog->spinner()->isSpinning());
    }
};

QTEST_MAIN(TestQtWaitDialog)
#include "tst_qtwaitdialog.moc"
