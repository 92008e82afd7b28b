/*
 * Tests the repository dialog against a temporary fixture that has a manifest repository, an
 * installed tool and an open user database, with the dialog wired to a command runner the way the
 * main window wires them. Each test writes a GitConf record and calls initManifest, through
 * runSync when the dialog is expected to run. It then checks the argument list caught by a
 * QSignalSpy on signalInitManifest, how often the dialog was shown, the terminal text and what
 * reached the manifests directory. A hook records every message box as "type|title|text" and
 * accepts it, so refusals are checked without waiting for input. init builds a fresh world for
 * every test, and cleanup tears it down in reverse order.
 */
#include "appenvironment.h"
#include "manifestcommand.h"
#include "qtmessagebox.h"
#include "qtrepocmd.h"
#include "qtrepodialog.h"
#include "qtsqlitemanager.h"
#include "qtterminalwidget.h"
#include "qttitlebar.h"
#include "repofixture.h"
#include "reporesultstate.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Branch made from the manifest repository before the extra commit below, and expected as the -b
// argument when a record's type is 1.
const QString kEnglishBranch = QStringLiteral("master_gitee_en");
// Only on the default branch of the fixture's manifest repository.
const QString kDefaultBranchOnlyFile = QStringLiteral("sys_groups/03_default_only.json");
// Two minutes, the longest a single init or sync may take before runSync closes the dialog.
constexpr int kWatchdogMs = 120000;

// Counts the times a widget is shown.
class ShowCounter : public QObject
{
public:
    // Reset to zero in init, so each test counts only its own shows.
    int shown = 0;
    // Passes every event on to the base class, so the dialog still receives its Show event after
    // it is counted.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestQtRepoDialog : public QObject
{
    Q_OBJECT
private:
    // A fixture world with the tool installed, the user store open, a runner
    // and a dialog wired as the main window wires them.
    bool setUpWorld()
    {
        // The directory outlives the fixture and the database inside it, because cleanup resets
        // them in the opposite order.
        m_root = std::make_unique<QTemporaryDir>();
        m_fixture = std::make_unique<RepoFixture>(m_root->path());
        // The branch is taken before the commit, so the default-only file exists on the default
        // branch alone. If any step fails, the error is logged and false makes init's QVERIFY
        // fail.
        if (!m_fixture->buildStandard() || !m_fixture->createBranch(QLatin1String(RepoFixture::kManifestName), kEnglishBranch)
            || !m_fixture->commitFiles(QLatin1String(RepoFixture::kManifestName),
                                       {{kDefaultBranchOnlyFile, QByteArray("{}")}})
            || !m_fixture->installTool()) {
            qWarning() << m_fixture->errorString();
            return false;
        }
        // Called before the database is opened, because the path on the next line is built from
        // g_appDirPath.
        initAppEnvironment(m_fixture->installationPath());
        if (!QtSqliteManager::instance()->openDatabase(g_appDirPath + QLatin1String(kUserDatabaseFileName)))
            return false;

        m_runner = std::make_unique<QtRepoCmd>();
        m_dialog = std::make_unique<QtRepoDialog>();
        // The dialog hands its argument list to the runner, and the runner's output comes back to
        // the dialog's slot, as in the main window.
        connect(m_dialog.get(), &QtRepoDialog::signalInitManifest, m_runner.get(), &QtRepoCmd::setArguments);
        connect(m_runner.get(), &QtRepoCmd::signalReadData, m_dialog.get(), &QtRepoDialog::SltReadyFromCmd);
        // Installed before any test opens the dialog, so every Show event is counted.
        m_dialog->installEventFilter(&m_shows);
        // Records each argument list that the dialog emits; the first argument of emission i is
        // read as at(i).at(0).
        m_spy = std::make_unique<QSignalSpy>(m_dialog.get(), &QtRepoDialog::signalInitManifest);
        return true;
    }

    // Creates the GitConf table in the user database opened by setUpWorld and inserts one record.
    // Each world lives in a new temporary directory, so no test finds a table left by another.
    static void writeGitConf(const QString &url, const QString &name, int type)
    {
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE GitConf (url TEXT, name TEXT, type INT)")));
        query.prepare(QStringLiteral("INSERT INTO GitConf (url, name, type) VALUES (?, ?, ?)"));
        query.addBindValue(url);
        query.addBindValue(name);
        query.addBindValue(type);
        QVERIFY(query.exec());
    }

    // Runs initManifest; a dialog still open after the watchdog time is closed
    // so that a fault fails the test instead of hanging it.
    bool runSync()
    {
        // Captured by reference. The timer is local, so it can only fire while initManifest is
        // still running its loop.
        bool timedOut = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, m_dialog.get(), [&] {
            timedOut = true;
            m_dialog->reject();
        });
        watchdog.start(kWatchdogMs);
        // Returns only after the dialog has closed, so both the watchdog and any test timers fire
        // from inside its event loop.
        m_dialog->initManifest();
        return !timedOut;
    }

    // The terminal's plain text, which is everything the user was shown.
    QString shown() const { return m_dialog->terminal()->toPlainText(); }
    // manifestsPath ends in a slash (window checks this), so the relative path is appended without
    // a separator.
    QString manifestFile(const QString &relative) const { return m_dialog->manifestsPath() + relative; }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<RepoFixture> m_fixture;
    std::unique_ptr<QtRepoCmd> m_runner;
    std::unique_ptr<QtRepoDialog> m_dialog;
    std::unique_ptr<QSignalSpy> m_spy;
    ShowCounter m_shows;
    // Each message box as "type|title|text", in the order they appeared.
    QStringList m_boxes;

private slots:
    void init()
    {
        m_shows.shown = 0;
        m_boxes.clear();
        // Every box is accepted at once, so no test blocks on a modal box.
        QtMessageBox::setTestHook([this](QtMessageBox *box) {
            m_boxes << QString::number(box->messageType()) + QLatin1Char('|') + box->title() + QLatin1Char('|')
                    + box->text();
            box->accept();
        });
        QVERIFY(setUpWorld());
    }

    void cleanup()
    {
        // The hook goes first, so no box raised during teardown calls a lambda that holds this.
        // The spy goes before the dialog it watches, and the database is deleted before the
        // directories that hold its file.
        QtMessageBox::setTestHook(nullptr);
        m_spy.reset();
        m_dialog.reset();
        m_runner.reset();
        delete QtSqliteManager::instance();
        m_fixture.reset();
        m_root.reset();
    }

    void window()
    {
        QCOMPARE(m_dialog->size(), QSize(QtRepoDialog::kWidth, QtRepoDialog::kHeight));
        QVERIFY(m_dialog->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_dialog->titleBar()->titleBarType(), int(QtTitleBar::DialogTitle));
        bool titled = false, labelled = false;
        for (QLabel *label : m_dialog->findChildren<QLabel *>()) {
            titled |= label->text() == QStringLiteral("终端输出");
            labelled |= label->text() == QStringLiteral("正在同步资料清单...");
        }
        QVERIFY(titled);
        QVERIFY(labelled);
        QVERIFY(m_dialog->terminal()->isReadOnly());
        QVERIFY(!m_dialog->terminal()->document()->isUndoRedoEnabled());
        // The checkout lives under the fixture's workspace at .repo/manifests/, with a trailing
        // slash.
        QCOMPARE(m_dialog->manifestsPath(), QDir(m_fixture->workspacePath()).absolutePath() + "/.repo/manifests/");
    }

    void initFromTheRepositoryRecord_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("defaultBranch");
        // defaultBranch tells whether the default-only file should be checked out. Type 0 passes
        // the record's name as the branch, while type 1 swaps in the English branch, which lacks
        // that file.
        QTest::newRow("type 0 takes the branch as named") << 0 << QStringLiteral("master_gitee") << true;
        QTest::newRow("type 1 takes the English branch") << 1 << kEnglishBranch << false;
    }

    void initFromTheRepositoryRecord()
    {
        QFETCH(int, type);
        QFETCH(QString, branch);
        QFETCH(bool, defaultBranch);
        writeGitConf(m_fixture->manifestUrl(), QStringLiteral("master_gitee"), type);

        // No checkout exists yet, so the dialog must take the init path rather than the sync path.
        QVERIFY(!QFileInfo::exists(m_dialog->manifestsPath()));
        QVERIFY2(runSync(), "a successful init did not close the dialog");

        // Exactly one emission, carrying the whole init command line. For type 1 it is init -u
        // <url> -b master_gitee_en --no-clone-bundle.
        QCOMPARE(m_spy->count(), 1);
        QCOMPARE(m_spy->at(0).at(0).toStringList(),
                 (QStringList{"init", "-u", m_fixture->manifestUrl(), "-b", branch, "--no-clone-bundle"}));
        // Shown once, and hidden again after success, because a successful run closes the dialog
        // by itself.
        QCOMPARE(m_shows.shown, 1);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY2(shown().startsWith(QStringLiteral("正在连接资源服务器，请稍后...\n")), qPrintable(shown()));
        QVERIFY2(shown().contains(QStringLiteral("资料已同步完成!  总共用时 ")), qPrintable(shown()));
        QVERIFY(QFileInfo::exists(manifestFile(QStringLiteral("sys_groups/01_boards.json"))));
        // Example: type 1 checks out master_gitee_en, so the default-only file is absent and the
        // comparison expects false.
        QCOMPARE(QFileInfo::exists(manifestFile(kDefaultBranchOnlyFile)), defaultBranch);
    }

    void syncWhenTheCheckoutExists()
    {
        // A record that would fail shows that an existing checkout never reads it.
        writeGitConf(QStringLiteral("file:///nonexistent/manifest"), QStringLiteral("nowhere"), 0);
        // Creates the checkout, so manifestsPath exists and the dialog must choose sync.
        QVERIFY(m_fixture->initWorkspace());
        const QString added = QStringLiteral("sys_groups/04_added.json");
        // Committed after the workspace was initialised, so the file appears locally only if the
        // sync really pulled it.
        QVERIFY(m_fixture->commitFiles(QLatin1String(RepoFixture::kManifestName), {{added, QByteArray("{}")}}));
        QVERIFY(!QFileInfo::exists(manifestFile(added)));

        QVERIFY2(runSync(), "a successful sync did not close the dialog");
        QCOMPARE(m_spy->count(), 1);
        QCOMPARE(m_spy->at(0).at(0).toStringList(), ManifestCommand::syncArguments());
        // The sync command ends with the manifest project's name.
        QCOMPARE(m_spy->at(0).at(0).toStringList().last(), QStringLiteral("zqd_resource_manifest"));
        QVERIFY(QFileInfo::exists(manifestFile(added)));
    }

    void failureStaysOpenUntilClosed()
    {
        // The URL points nowhere, so init fails and the dialog has to stay open.
        writeGitConf(QStringLiteral("file:///nonexistent/manifest"), QStringLiteral("master_gitee"), 0);
        bool openAtFailure = false;
        QTimer poll;
        // Polls every 50 ms from inside the dialog's own event loop, with the dialog as context,
        // until the error text shows.
        connect(&poll, &QTimer::timeout, m_dialog.get(), [&] {
            if (!shown().contains(QStringLiteral("资料同步出错[")))
                return;
            poll.stop();
            // The failure text is shown by the slot that would have closed
            // the dialog, and that slot has returned by now.
            openAtFailure = m_dialog->isVisible();
            // Closed through the title bar's close button, as a user would close it, so the
            // watchdog never fires.
            auto *close = m_dialog->titleBar()->findChild<QToolButton *>(QStringLiteral("btnClose"));
            QVERIFY(close);
            close->click();
        });
        poll.start(50);

        // True here means the close button, not the watchdog, ended the loop.
        QVERIFY2(runSync(), "the failure never reached the terminal");
        QVERIFY(openAtFailure);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY2(shown().contains(QStringLiteral("请关闭当前对话框继续! ")), qPrintable(shown()));
        // A failed init leaves no manifests directory behind.
        QVERIFY(!QFileInfo::exists(m_dialog->manifestsPath()));

        // Output that arrives after the dialog has closed still shows.
        m_dialog->SltReadyFromCmd(QStringLiteral("late line\r\n"), RepoResultOutput);
        // The \r\n line ending is shown as a single \n.
        QVERIFY(shown().endsWith(QStringLiteral("late line\n")));

        // A NUL byte of the tool's output neither ends the view nor hides what follows.
        m_dialog->SltReadyFromCmd(QStringLiteral("a\0b\r\nafter the NUL\r\n"), RepoResultOutput);
        // The NUL is shown as U+FFFD, and the text after it still reaches the view.
        QVERIFY2(shown().endsWith(QStringLiteral("late line\na\uFFFDb\nafter the NUL\n")), qPrintable(shown()));
    }

    void refusedBeforeAnythingRuns_data()
    {
        QTest::addColumn<QString>("path");     // PATH while the dialog checks for git
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        const QString noGit = QStringLiteral("当前系统未安装[Git]客户端，请安装后再试！");
        const QString badRecord = QStringLiteral("资料清单仓库配置错误，请检查后再试！");
        // Any non-empty value in this column points PATH at an empty directory; the value itself
        // is never read.
        QTest::newRow("no git on PATH") << QStringLiteral("empty") << QString() << QString() << noGit;
        // Values that start with a dash would be read by git as options, so the dialog must reject
        // the record before it runs anything.
        QTest::newRow("URL that reads as an option")
            << QString() << QStringLiteral("--upload-pack=touch /tmp/x") << QStringLiteral("master_gitee") << badRecord;
        QTest::newRow("branch that reads as an option")
            << QString() << QStringLiteral("file:///x") << QStringLiteral("-oProxyCommand=x") << badRecord;
    }

    void refusedBeforeAnythingRuns()
    {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, text);
        if (!url.isEmpty())
            writeGitConf(url, name, 0);

        // PATH is saved and restored right after initManifest, so the empty PATH affects only the
        // check for git.
        const QByteArray oldPath = qgetenv("PATH");
        QTemporaryDir emptyDir;
        if (!path.isEmpty())
            qputenv("PATH", QFile::encodeName(emptyDir.path()));
        m_dialog->initManifest();
        qputenv("PATH", oldPath);

        // Exactly one warning box, with the fixed title and the row's text.
        QCOMPARE(m_boxes, QStringList{QString::number(QtMessageBox::Warning) + QStringLiteral("|告警|") + text});
        // Nothing ran: no arguments were emitted, the dialog never showed, the runner is idle and
        // no checkout exists.
        QCOMPARE(m_spy->count(), 0);
        QCOMPARE(m_shows.shown, 0);
        QVERIFY(!m_runner->isCommandRunning());
        QVERIFY(!QFileInfo::exists(m_dialog->manifestsPath()));
    }
};

QTEST_MAIN(TestQtRepoDialog)
#include "tst_qtrepodialog.moc"
