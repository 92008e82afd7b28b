/*
 * Drives the uninstaller window as a user would, against a temporary installation from
 * FixtureTree. Harness owns the tree and the window, and replaces the window's step that ends the
 * main program with a lambda that records the call, so no process is touched. Question boxes are
 * modal, so answerQuestion arms a polling timer before the button press that opens one; the timer
 * answers from inside the box's event loop and records what the box showed. Tests then compare the
 * log, the stacked widget's page, button states and the folder listing before and after.
 */
#include "autostart.h"
#include "fixturetree.h"
#include "platform.h"
#include "treesnapshot.h"
#include "uninstallerstartup.h"
#include "uninstalltarget.h"
#include "uninstallwindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

namespace {

// The four ways a test leaves the question box; only Yes is consent.
enum class Answer { Yes, No, Escape, Close };

// What the question box showed, filled in when it is answered.
struct Question
{
    bool asked = false;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QString yesText;
    QString noText;
};

// Answers the next modal question box as soon as it is shown.
void answerQuestion(Answer answer, Question *seen)
{
    // Unparented on the heap because it must outlive this function and run inside the modal loop
    // that the later click enters; it deletes itself once it has answered.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, seen] {
        // Checked every 10 ms: until a message box is the active modal widget and visible, the
        // tick does nothing, which is why the timer can be armed before the box exists.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before answering, so no later tick can find the same box again while it is
        // closing.
        poll->stop();
        poll->deleteLater();
        seen->asked = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->buttons = box->standardButtons();
        seen->yesText = box->button(QMessageBox::Yes)->text();
        seen->noText = box->button(QMessageBox::No)->text();
        switch (answer) {
        case Answer::Yes:
            box->button(QMessageBox::Yes)->click();
            break;
        case Answer::No:
            box->button(QMessageBox::No)->click();
            break;
        case Answer::Escape:
            // Escape and close reach the box's own handling instead of a button click, so the test
            // sees how the window reads those outcomes.
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Answer::Close:
            box->close();
            break;
        }
    });
    poll->start();
}

// A shown window on a temporary installation, with the ending of the main
// program replaced by a recorder.
struct Harness
{
    FixtureTree tree;
    UninstallWindow window;
    // kills counts calls to the kill step; the three fields below keep what was seen at the latest
    // call.
    int kills = 0;
    QString killedDir;
    QStringList entriesAtKill;
    QString logAtKill;

    Harness()
    {
        window.setTargetDirectory(tree.root());
        // Recording the listing and the log at the moment of the call lets a test show the kill
        // came first: the listing then equals the one taken before pressing OK and the log is
        // still empty.
        window.setKillStep([this](const QString &dir) {
            ++kills;
            killedDir = dir;
            entriesAtKill = FixtureTree::entries(tree.root());
            logAtKill = log();
        });
    }
    bool show()
    {
        window.show();
        // False if the window was not exposed in time; mouse mapping and modal boxes need it on
        // screen.
        return QTest::qWaitForWindowExposed(&window);
    }
    template<typename T>
    T *child(const char *name) const
    {
        // Children are found by their object names from the form, so the tests depend on those
        // names staying as they are.
        return window.findChild<T *>(QLatin1String(name));
    }
    QString log() const { return child<QTextBrowser>("textBrowser")->toPlainText(); }
    int page() const { return child<QStackedWidget>("stackedWidget")->currentIndex(); }
    void pressOk(Answer answer, Question *seen)
    {
        // Armed first because click() does not return until the question box has been answered.
        answerQuestion(answer, seen);
        child<QPushButton>("btnOk")->click();
    }
};

void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, const QPoint &global)
{
    // A release reports no button held; press and move report the tested one, so a right-button
    // move still says the right button is down.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // sendEvent delivers the event at once to target, with its local position mapped from the same
    // global point.
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Qt::MouseButton)

// The main program's autostart entry, as the program writes it for the
// installation dir.
bool writeAutostartEntry(const QString &dir)
{
    // Written to the real per-user autostart location; cleanup() removes it after every test.
    const QString path = AutoStart::desktopEntryPath(QLatin1String(Platform::kMainProgram));
    QFile file(path);
    // Succeeds when the folder exists, the file opens and at least one byte is written; dir gets a
    // trailing "/" before the script path is formed.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
           && file.write(AutoStart::desktopEntry(QLatin1String(Platform::kMainProgram),
                                                 AutoStart::desktopExec(AutoStart::scriptPath(dir + '/'))))
                  > 0;
}

class TestUninstallWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // What the program's main does with its application object.
        prepareUninstallerApplication();
    }

    void cleanup()
    {
        // Runs after every test function, whether or not it wrote an entry; for a missing file
        // remove just returns false.
        QFile::remove(AutoStart::desktopEntryPath(QLatin1String(Platform::kMainProgram)));
    }

    void form()
    {
        Harness h;
        QCOMPARE(h.window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(h.window.windowTitle(), QStringLiteral("MainWindow"));
        QCOMPARE(h.window.size(), QSize(418, 280));
        QVERIFY(h.window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(h.child<QLabel>("label_2")->text(), QStringLiteral("Korvan卸载程序"));
        QCOMPARE(h.child<QLabel>("label_3")->text(), QStringLiteral("是否确认删除Korvan?"));
        QCOMPARE(h.child<QPushButton>("pushButton")->text(), QStringLiteral("X"));
        QCOMPARE(h.child<QPushButton>("btnOk")->text(), QStringLiteral("确定"));
        QCOMPARE(h.child<QPushButton>("btnCancel")->text(), QStringLiteral("取消"));
        // 22×22 with an alpha channel, so the logo keeps its transparency.
        const QPixmap logo = h.child<QLabel>("label")->pixmap(Qt::ReturnByValue);
        QCOMPARE(logo.size(), QSize(22, 22));
        QVERIFY(logo.hasAlphaChannel());
        QCOMPARE(h.page(), 0);
        QVERIFY(h.child<QWidget>("page_3"));
        QVERIFY(h.child<QWidget>("page_4"));
        QVERIFY(h.child<QWidget>("widgetTitle"));
    }

    void declined_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("No") << Answer::No;
        QTest::newRow("Escape") << Answer::Escape;
        QTest::newRow("box closed") << Answer::Close;
    }

    // Anything but Yes leaves everything as it was.
    void declined()
    {
        QFETCH(Answer, answer);
        Harness h;
        // The main program is present, so the directory would pass the check and only the answer
        // keeps the files.
        QVERIFY(h.tree.addFile(UninstallTarget::mainProgramPath(h.tree.root())));
        QVERIFY(h.tree.addFile(h.tree.path(QStringLiteral("lib/x.so"))));
        const QStringList before = FixtureTree::entries(h.tree.root());
        QVERIFY(h.show());

        Question seen;
        h.pressOk(answer, &seen);
        QVERIFY(seen.asked);
        QCOMPARE(seen.title, QStringLiteral("卸载确认"));
        QCOMPARE(seen.text, QStringLiteral("是否确认删除Korvan?"));
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        // The toolkit's own button texts: the uninstaller loads no
        // translations.
        QCOMPARE(seen.yesText, QStringLiteral("&Yes"));
        QCOMPARE(seen.noText, QStringLiteral("&No"));

        // The kill step is never reached without Yes.
        QCOMPARE(h.kills, 0);
        QCOMPARE(FixtureTree::entries(h.tree.root()), before);
        QCOMPARE(h.page(), 0);
        QVERIFY(h.child<QPushButton>("btnOk")->isEnabled());
        QVERIFY(h.window.isVisible());
    }

    // Yes ends the main program once (none runs here), before anything is
    // removed; then every removal is listed, the installation's own line
    // last, and the window closes.
    void acceptedRemovesTheInstallation()
    {
        Harness h;
        QVERIFY(h.tree.addFile(UninstallTarget::mainProgramPath(h.tree.root())));
        QVERIFY(h.tree.addFile(h.tree.path(QStringLiteral("lib/x.so"))));
        QVERIFY(h.tree.addFile(h.tree.path(QStringLiteral("Uninstall"))));
        const QStringList before = FixtureTree::entries(h.tree.root());
        QVERIFY(h.show());

        Question seen;
        h.pressOk(Answer::Yes, &seen);
        QVERIFY(seen.asked);

        QCOMPARE(h.kills, 1);
        QCOMPARE(h.killedDir, h.tree.root());
        QCOMPARE(h.entriesAtKill, before);
        QCOMPARE(h.logAtKill, QString());

        const QString r = h.tree.root();
        // Entries come sorted regardless of case (main program, then "lib", then "Uninstall");
        // each folder below the root gets its "del path" line twice, the root once and last.
        const QStringList expected = {
            "del file" + r + "/Korvan",
            "del file" + r + "/lib/x.so",
            "del path" + r + "/lib",
            "del path" + r + "/lib",
            "del file" + r + "/Uninstall",
            "del path" + r,
        };
        // The log is split on newlines, so any extra line, even an empty trailing one, fails the
        // comparison.
        QCOMPARE(h.log().split(QLatin1Char('\n')), expected);
        QVERIFY(!QFileInfo::exists(r));
        QCOMPARE(h.page(), 1);
        // OK stays disabled once the run has started.
        QVERIFY(!h.child<QPushButton>("btnOk")->isEnabled());
        QVERIFY(!h.window.isVisible());
    }

    // The uninstaller touches nothing outside its directory: the main
    // program's start-with-the-session entry stays as it is, whichever
    // installation it starts, while the installation itself goes.
    void autostartEntryStays_data()
    {
        QTest::addColumn<bool>("thisInstallation");
        QTest::newRow("entry starting this installation") << true;
        QTest::newRow("entry starting another installation") << false;
    }
    void autostartEntryStays()
    {
        QFETCH(bool, thisInstallation);
        Harness h;
        QVERIFY(h.tree.addFile(UninstallTarget::mainProgramPath(h.tree.root())));
        QVERIFY(writeAutostartEntry(thisInstallation ? h.tree.root() : h.tree.outside()));
        const QString entry = AutoStart::desktopEntryPath(QLatin1String(Platform::kMainProgram));
        // Taken with times, so even a rewrite with the same content would show as a change.
        const QStringList before = treeSnapshot(QFileInfo(entry).absolutePath(), SnapshotTimes::With);
        QVERIFY(h.show());

        Question seen;
        h.pressOk(Answer::Yes, &seen);
        QVERIFY(seen.asked);
        QVERIFY(!QFileInfo::exists(h.tree.root()));
        QCOMPARE(treeSnapshot(QFileInfo(entry).absolutePath(), SnapshotTimes::With), before);
        // The log never names the entry, so the uninstaller did not even try to remove it.
        QVERIFY2(!h.log().contains(entry), qPrintable(h.log()));
    }

    // A directory without the main program is no installation: nothing is
    // ended or removed, and page 1 says why while the window stays open.
    void refusesADirectoryWithoutTheMainProgram()
    {
        Harness h;
        QVERIFY(h.tree.addFile(h.tree.path(QStringLiteral("Documents/report <b>1</b>.txt"))));
        // An entry that starts this root, to show a refused run leaves it in place too.
        QVERIFY(writeAutostartEntry(h.tree.root()));
        const QStringList before = FixtureTree::entries(h.tree.root());
        QVERIFY(h.show());

        Question seen;
        h.pressOk(Answer::Yes, &seen);
        QVERIFY(seen.asked);

        QCOMPARE(h.kills, 0);
        QCOMPARE(FixtureTree::entries(h.tree.root()), before);
        QVERIFY(QFileInfo::exists(AutoStart::desktopEntryPath(QLatin1String(Platform::kMainProgram))));
        QCOMPARE(h.page(), 1);
        // The log holds exactly the refusal message for the root and nothing else.
        QCOMPARE(h.log(), UninstallTarget::message(UninstallTarget::Refusal::NoMainProgram, h.tree.root()));
        QVERIFY(!h.child<QPushButton>("btnOk")->isEnabled());
        QVERIFY(h.window.isVisible());
    }

    // Unpacked into a folder above the home directory, the uninstaller would
    // take the user's files with the installation: it refuses, and the home
    // directory keeps everything.
    void refusesAFolderHoldingTheHomeFolder()
    {
        Harness h;
        QVERIFY(h.tree.addFile(UninstallTarget::mainProgramPath(h.tree.root())));
        // The home folder lies inside the installation root, so the root holds it.
        const QString home = h.tree.path(QStringLiteral("users/me"));
        QVERIFY(h.tree.addFile(home + QStringLiteral("/Documents/thesis.txt")));
        QVERIFY(h.tree.addFile(home + QStringLiteral("/.ssh/id_ed25519")));
        const QByteArray previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        const QStringList before = FixtureTree::entries(h.tree.root());
        QVERIFY(h.show());

        Question seen;
        h.pressOk(Answer::Yes, &seen);
        // Restored only after pressOk returns, by which time the Yes handler and the check it
        // makes have run.
        qputenv("HOME", previousHome);
        QVERIFY(seen.asked);

        QCOMPARE(h.kills, 0);
        QCOMPARE(FixtureTree::entries(h.tree.root()), before);
        QCOMPARE(h.log(), UninstallTarget::message(UninstallTarget::Refusal::HoldsHomeDirectory, h.tree.root()));
        QVERIFY(h.window.isVisible());
    }

    // File names are listed as they are, never read as markup.
    void logIsPlainText()
    {
        Harness h;
        QVERIFY(h.tree.addFile(UninstallTarget::mainProgramPath(h.tree.root())));
        // Read as HTML, "&amp;" would show as "&" and the tags would vanish, so the name would no
        // longer match below.
        QVERIFY(h.tree.addFile(h.tree.path(QStringLiteral("<b>bold</b> &amp;.txt"))));
        QVERIFY(h.show());

        Question seen;
        h.pressOk(Answer::Yes, &seen);
        QVERIFY(h.log().contains("del file" + h.tree.path(QStringLiteral("<b>bold</b> &amp;.txt"))));
    }

    void closeButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("X") << "pushButton";
        QTest::newRow("取消") << "btnCancel";
    }

    void closeButtons()
    {
        QFETCH(QString, button);
        Harness h;
        QVERIFY(h.tree.addFile(UninstallTarget::mainProgramPath(h.tree.root())));
        const QStringList before = FixtureTree::entries(h.tree.root());
        QVERIFY(h.show());

        // Neither button asks a question, so no answer is armed; the window must close at once.
        h.window.findChild<QPushButton *>(button)->click();
        QVERIFY(!h.window.isVisible());
        QCOMPARE(h.kills, 0);
        QCOMPARE(FixtureTree::entries(h.tree.root()), before);
    }

    void drag_data()
    {
        QTest::addColumn<QString>("pressed"); // object name; empty for the window
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left button on the window") << QString() << Qt::LeftButton << true;
        QTest::newRow("left button on the title text") << "label_2" << Qt::LeftButton << true;
        QTest::newRow("right button") << QString() << Qt::RightButton << false;
        QTest::newRow("middle button") << QString() << Qt::MiddleButton << false;
    }

    // The window follows the mouse while a left-button drag lasts, keeping the
    // point that was pressed under it; a release ends the drag.
    void drag()
    {
        QFETCH(QString, pressed);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, moves);
        Harness h;
        // Placed before showing; pos() is read again after showing because the window manager may
        // place it elsewhere.
        h.window.move(100, 100);
        QVERIFY(h.show());
        const QPoint start = h.window.pos();
        QWidget *target = pressed.isEmpty() ? &h.window : h.window.findChild<QWidget *>(pressed);
        QVERIFY(target);

        // A point 5,5 inside the pressed widget in global coordinates; moving to it plus (40,30)
        // should move the window by the same amount, e.g. from (100,100) to (140,130).
        const QPoint grab = target->mapToGlobal(QPoint(5, 5));
        sendMouse(target, QEvent::MouseButtonPress, button, grab);
        sendMouse(&h.window, QEvent::MouseMove, button, grab + QPoint(40, 30));
        // Retried for a while, since the window manager may apply a move later.
        QTRY_COMPARE(h.window.pos(), moves ? start + QPoint(40, 30) : start);

        sendMouse(&h.window, QEvent::MouseButtonRelease, button, grab + QPoint(40, 30));
        const QPoint afterRelease = h.window.pos();
        // With no button held after the release, this move must leave the window where it was.
        sendMouse(&h.window, QEvent::MouseMove, Qt::NoButton, grab + QPoint(90, 90));
        QCOMPARE(h.window.pos(), afterRelease);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need; the other uninstaller tests use the
// GUI-less form.
QTEST_MAIN(TestUninstallWindow)
#include "tst_uninstallwindow.moc"
