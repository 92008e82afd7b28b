// The start of the program on an installation whose last update was cut off
// (a staging folder left in temp/): while Update finishes or rolls it back
// the note is on screen, and whenever the installation did not come out
// whole the user is told, with Update's reason; nothing is silent. Update
// is a stand-in that waits until the test has seen the note, then ends as
// each row says; one case runs the real Update on a leftover it can neither
// finish nor roll back (unprivileged: root may write into a read-only folder).

#include "qtmessagebox.h"
#include "qtwaitdialog.h"
#include "recoveryatstart.h"
#include "startup.h"
#include "testsupport.h"
#include "updaterinstallation.h"

#include <QTimer>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

namespace {

const QString kNote = QStringLiteral("正在完成上次未完成的更新，请稍候...");
const QString kFailedTitle = QStringLiteral("更新未完成");
const QString kFailedText =
    QStringLiteral("上次更新没有完成，Korvan 的部分文件可能仍是旧版本。请再次“检查更新”并“更新”，或重新安装 Korvan。");
const QString kSetAsideTitle = QStringLiteral("更新未生效");
const QString kSetAsideText = QStringLiteral("上次更新没有生效，Korvan 仍是原来的版本。可以再次“检查更新”并“更新”。");

constexpr char kLeftover[] = "update-abc123";
// A recovery that is stopped at the time-out, in the row that hangs.
constexpr int kShortTimeoutMs = 2000;

// Update as a stand-in: notes its arguments, waits until the test releases
// it, then does what the row says.
QByteArray standIn(const QByteArray &action)
{
    return "#!/bin/sh\n"
           "d=$(dirname \"$0\")\n"
           "printf '%s\\n' \"$@\" > \"$d/recover-args.txt\"\n"
           "while [ ! -e \"$d/release\" ]; do sleep 0.02; done\n"
           + action + "\n";
}

struct Box
{
    int type = -1;
    QString title;
    QString text;
    bool noteHidden = false;
};

} // namespace

Q_DECLARE_METATYPE(UpdateRecovery::Outcome)

class TestRecoveryAtStart : public QObject
{
    Q_OBJECT

    QVector<Box> m_boxes;
    bool m_noteSeen = false;

    // Runs the start's recovery for dir; releases the stand-in once the note
    // is on screen, and answers each box as a user closes it.
    UpdateRecovery::Outcome recover(const QString &dir, int timeoutMs = kRecoveryTimeoutMs)
    {
        m_boxes.clear();
        m_noteSeen = false;
        QtMessageBox::setTestHook([this](QtMessageBox *box) {
            m_boxes << Box{box->messageType(), box->title(), box->text(), !QtWaitDialog::instance()->isVisible()};
            box->accept();
        });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QtWaitDialog *note = QtWaitDialog::instance();
            if (!m_noteSeen && note->isVisible() && note->text() == kNote) {
                m_noteSeen = true;
                writeFile(dir + QStringLiteral("/release"), "");
            }
        });
        watch.start(10);
        const UpdateRecovery::Outcome outcome = recoverUpdateAtStart(dir, timeoutMs);
        QtMessageBox::setTestHook(nullptr);
        return outcome;
    }

private slots:
    void outcome_data()
    {
        QTest::addColumn<QByteArray>("action"); // the stand-in's, after its release; empty: no Update
        QTest::addColumn<bool>("executable");
        QTest::addColumn<UpdateRecovery::Outcome>("outcome");
        QTest::addColumn<int>("boxType"); // -1: no box
        QTest::addColumn<QString>("detail"); // a part of the box's plain-text detail

        using O = UpdateRecovery::Outcome;
        const int none = -1;
        const int warning = QtMessageBox::Warning;
        QTest::newRow("Update finishes it") << QByteArray("rm -r \"$d/temp/update-abc123\"; exit 0") << true
                                            << O::Whole << none << QString();
        QTest::newRow("Update cannot finish it (status 1)")
            << QByteArray("echo 'working' >&2; echo 'cannot roll back lib/f3.txt: Permission denied' >&2; exit 1")
            << true << O::Unfinished << warning << "cannot roll back lib/f3.txt: Permission denied";
        QTest::newRow("Update says it is whole but leaves it (status 0)") << QByteArray("exit 0") << true
                                                                          << O::Unfinished << warning << "still in";
        QTest::newRow("Update ends with a status it does not give (status 3)")
            << QByteArray("exit 3") << true << O::Unfinished << warning << "ended with status 3";
        QTest::newRow("Update sets it aside (status 2)")
            << QByteArray("mv \"$d/temp/update-abc123\" \"$d/temp/aside-update-abc123\"; "
                          "echo 'set aside update-abc123: its journal cannot be read' >&2; exit 2")
            << true << O::SetAside << int(QtMessageBox::Information) << "its journal cannot be read";
        QTest::newRow("Update crashes") << QByteArray("kill -SEGV $$") << true << O::Crashed << warning << "crashed";
        QTest::newRow("Update hangs") << QByteArray("exec sleep 600") << true << O::TimedOut << warning
                                      << "had not ended after 2 s";
        QTest::newRow("Update is missing") << QByteArray() << true << O::Missing << warning << "is missing";
        QTest::newRow("Update cannot be run") << QByteArray("exit 0") << false << O::NotExecutable << warning
                                              << "no program that can be run";
    }
    void outcome()
    {
        QFETCH(QByteArray, action);
        QFETCH(bool, executable);
        QFETCH(UpdateRecovery::Outcome, outcome);
        QFETCH(int, boxType);
        QFETCH(QString, detail);

        QTemporaryDir root;
        const QString dir = root.filePath(QStringLiteral("Korvan"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/temp/") + QLatin1String(kLeftover)));
        const QString updater = dir + QStringLiteral("/Update");
        if (!action.isEmpty()) {
            QVERIFY(writeFile(updater, standIn(action)));
            QVERIFY(QFile::setPermissions(updater, executable ? kExecutable : QFile::ReadOwner | QFile::WriteOwner));
        }
        const bool hangs = outcome == UpdateRecovery::Outcome::TimedOut;

        QCOMPARE(recover(dir, hangs ? kShortTimeoutMs : kRecoveryTimeoutMs), outcome);

        const bool ran = executable && !action.isEmpty();
        if (ran) {
            // The note was on screen while Update ran, which had the one
            // argument (one stopped at the time-out may not have got so far).
            QVERIFY(m_noteSeen);
            if (!hangs)
                QCOMPARE(readFile(dir + QStringLiteral("/recover-args.txt")), QByteArray("--recover\n"));
        }
        QVERIFY(!QtWaitDialog::instance()->isVisible());
        if (boxType < 0) {
            QCOMPARE(m_boxes.size(), 0);
            return;
        }
        QCOMPARE(m_boxes.size(), 1);
        const Box &box = m_boxes.first();
        QCOMPARE(box.type, boxType);
        QVERIFY(box.noteHidden);
        const bool setAside = outcome == UpdateRecovery::Outcome::SetAside;
        QCOMPARE(box.title, setAside ? kSetAsideTitle : kFailedTitle);
        QVERIFY2(box.text.startsWith((setAside ? kSetAsideText : kFailedText) + QStringLiteral("\n\n")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(detail), qPrintable(box.text));
        // Update's reason is its last line, not all it said.
        QVERIFY2(!box.text.contains(QLatin1String("working")), qPrintable(box.text));
    }

    void nothingCutOff()
    {
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("temp/update-not-a-staging-name"))));
        QVERIFY(writeFile(root.filePath(QStringLiteral("Update")), standIn("exit 1")));
        QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("Update")), kExecutable));
        QCOMPARE(recover(root.path()), UpdateRecovery::Outcome::NotNeeded);
        QVERIFY(!m_noteSeen);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("recover-args.txt"))));
    }

    // The real Update, on a leftover it can neither finish nor roll back: a
    // folder its files go to was made read-only after the update was cut off.
    void realUpdateCannotFinish()
    {
        if (::geteuid() == 0)
            QSKIP("root may write into a read-only folder; the unprivileged run covers it");
        Installation inst;
        QVector<PackageEntry> entries{{"lib/data.txt", "new data"}};
        for (int i = 0; i < 4; ++i)
            entries.append({QStringLiteral("lib/f%1.txt").arg(i), "new"});
        for (int i = 0; i < 4; ++i)
            QVERIFY(writeFile(inst.dir + QStringLiteral("/lib/f%1.txt").arg(i), "old"));
        const QString package = inst.temp + QStringLiteral("/update.zip");
        QVERIFY(writeSignedPackage(package, entries));

        // Cut off in the middle of its moves: stopped there, then killed.
        QProcess updater;
        inst.start(updater, {package, QLatin1String(Platform::kMainProgram)},
                   fsCutEnvironment(Installation::environment(), {"KORVAN_FSCUT_STOP_AT", "rename:/lib/f2.txt"}));
        QVERIFY(updater.waitForStarted());
        QVERIFY(waitUntilStopped(updater.processId(), 30000));
        updater.kill();
        QVERIFY(updater.waitForFinished(30000));
        QVERIFY(UpdateRecovery::isNeeded(inst.dir));
        const QString lib = inst.dir + QStringLiteral("/lib");
        QVERIFY(QFile::setPermissions(lib, QFile::ReadOwner | QFile::ExeOwner));

        const UpdateRecovery::Outcome outcome = recover(inst.dir);
        // The program's other entry, without a window, says the same.
        const bool whole = finishInterruptedUpdate(inst.dir);
        QFile::setPermissions(lib, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(outcome, UpdateRecovery::Outcome::Unfinished);
        QVERIFY(!whole);
        QVERIFY(m_noteSeen);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().type, int(QtMessageBox::Warning));
        QCOMPARE(m_boxes.first().title, kFailedTitle);
        // Update's own words follow the text.
        const QString detail = m_boxes.first().text.mid(kFailedText.size() + 2);
        QVERIFY2(!detail.trimmed().isEmpty(), qPrintable(m_boxes.first().text));
        QVERIFY(UpdateRecovery::isNeeded(inst.dir));

        // Once the folder can be written again, the next start makes it whole.
        QCOMPARE(recover(inst.dir), UpdateRecovery::Outcome::Whole);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!UpdateRecovery::isNeeded(inst.dir));
    }
};

QTEST_MAIN(TestRecoveryAtStart)
#include "tst_recoveryatstart.moc"
