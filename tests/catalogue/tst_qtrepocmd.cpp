/*
 * Tests QtRepoCmd by running it against a scripted tool that is installed afresh before each test.
 * Every signalReadData and signalDownloadResult report goes through a Recorder, and the tests
 * check the recorded texts, states and timing. Each test creates its own runner and issues
 * setArguments or downloadGroup requests. Because reports arrive later, after the runner's pause,
 * the tests use QTRY macros to wait until Recorder counts the expected number of results. The
 * behaviour name passed as the argument or project decides what the installed tool does, for
 * example exit 0 or 1, hang, or write in chunks. The last two tests instead install the real tool
 * into a RepoFixture workspace and run init followed by a download against its manifest.
 */
#include "faketoolinstallation.h"
#include "qtrepocmd.h"
#include "repofixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Collects what the runner reports, on the test's (GUI) thread.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // One report, stored as it arrived; a state of 0 marks a start line or a piece of output, and
    // any other value marks a final result.
    struct Entry
    {
        bool download; // signalDownloadResult, else signalReadData
        QString text;
        int state;
    };
    QVector<Entry> entries;
    // Optional hook that add calls for result reports only.
    std::function<void(const Entry &)> onResult;

    explicit Recorder(QtRepoCmd *runner)
    {
        connect(runner, &QtRepoCmd::signalReadData, this, &Recorder::readData);
        connect(runner, &QtRepoCmd::signalDownloadResult, this, &Recorder::downloadResult);
    }
    int results() const
    {
        // Counts final results: every entry with a nonzero state. Start lines (state 0) and output
        // are left out, so the result of one run counts 1.
        return int(std::count_if(entries.cbegin(), entries.cend(), [](const Entry &e) { return e.state != 0; }));
    }
    QString output() const
    {
        QString joined;
        for (const Entry &entry : entries) {
            // The start line of a download also has state 0 (equal to RepoResultOutput), so it is
            // included in the joined text; results() cuts it off again before comparing.
            if (entry.state == RepoResultOutput)
                joined += entry.text;
        }
        return joined;
    }

public slots:
    void readData(QString text, int state) { add({false, text, state}); }
    void downloadResult(QString text, int state) { add({true, text, state}); }

private:
    void add(const Entry &entry)
    {
        // The entry is stored before the hook runs, so a hook always finds its own entry in
        // entries.
        entries << entry;
        if (entry.state != RepoResultOutput && onResult)
            onResult(entry);
    }
};

class TestQtRepoCmd : public QObject
{
    Q_OBJECT
private:
    FakeToolInstallation m_installation;
    // Upper bound for every asynchronous wait on the runner.
    static constexpr int kWaitMs = 20000;
    // A pause no stop may wait out.
    static constexpr int kLongPauseMs = 60000;

    QString workspace() const { return m_installation.workspace(); }
    QString toolPath() const { return m_installation.toolPath(); }
    static bool processGone(qint64 pid) { return FakeToolInstallation::processGone(pid); }

    // The standard fixture with the real tool in its installation, which
    // the runner then starts.
    static bool installRealTool(RepoFixture *fixture)
    {
        // If building fails, installTool is never tried, and the installation paths are set only
        // once both steps have succeeded.
        if (!fixture->buildStandard() || !fixture->installTool())
            return false;
        setInstallationPaths(fixture->installationPath());
        return true;
    }
    // The manifest's init, as the sync dialog asks for it, and then the
    // download of project, as the download window does.
    static void requestInitAndDownload(QtRepoCmd *runner, const RepoFixture &fixture, const QString &project)
    {
        // Init against the fixture's manifest and branch; the download request made right after it
        // is held until this command finishes.
        runner->setArguments({QStringLiteral("init"), QStringLiteral("-u"), fixture.manifestUrl(), QStringLiteral("-b"),
                              QLatin1String(RepoFixture::kManifestBranch), QStringLiteral("--no-clone-bundle")});
        runner->downloadGroup(project);
    }

private slots:
    // A fresh installation with the stand-in tool for every test.
    void init() { QVERIFY(m_installation.setUp()); }

    void results_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("result"); // expression for the whole result text
        // Every result ends with the elapsed seconds to three decimals. Manifest results also end
        // with a newline, and a tool that cannot be started reports code -1.
        const QString downloadElapsed = QStringLiteral(" 总共用时 \\d+\\.\\d{3} 秒$");
        const QString manifestElapsed = QStringLiteral(" 总共用时 \\d+\\.\\d{3} 秒\\n$");
        QTest::newRow("download, exit 0") << true << "exit0" << 1
                                          << QStringLiteral("^资料已同步完成！") + downloadElapsed;
        QTest::newRow("download, exit 1") << true << "exit1" << 2
                                          << QStringLiteral("^资料同步出错\\[1\\]！") + downloadElapsed;
        QTest::newRow("download, no tool") << true << "missing" << 2
                                           << QStringLiteral("^资料同步出错\\[-1\\]！") + downloadElapsed;
        QTest::newRow("manifest, exit 0") << false << "exit0" << 1
                                          << QStringLiteral("^资料已同步完成! ") + manifestElapsed;
        QTest::newRow("manifest, exit 1")
            << false << "exit1" << 2 << QStringLiteral("^资料同步出错\\[1\\]！请关闭当前对话框继续! ") + manifestElapsed;
        QTest::newRow("manifest, no tool")
            << false << "missing" << 2 << QStringLiteral("^资料同步出错\\[-1\\]！请关闭当前对话框继续! ") + manifestElapsed;
    }
    void results()
    {
        QFETCH(bool, download);
        QFETCH(QString, behaviour);
        QFETCH(int, state);
        QFETCH(QString, result);
        // Deleting the tool makes its start fail, which exercises the -1 path in the missing rows.
        if (behaviour == QLatin1String("missing"))
            QVERIFY(QFile::remove(toolPath()));

        QtRepoCmd runner;
        Recorder recorder(&runner);
        QElapsedTimer clock;
        clock.start();
        if (download)
            runner.downloadGroup(behaviour);
        else
            runner.setArguments({QStringLiteral("sync"), behaviour});
        QVERIFY(runner.isCommandRunning());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 1, kWaitMs);
        // The first result can only come after the runner's fixed pause has run out.
        QVERIFY(clock.elapsed() >= QtRepoCmd::kPauseBeforeStartMs); // the pause before every command

        // Start line (downloads), output, then the one result, all on one signal.
        const auto &entries = recorder.entries;
        for (const auto &entry : entries)
            QCOMPARE(entry.download, download);
        int first = 0;
        if (download) {
            // Downloads announce the project name before any output appears, with state 0.
            QCOMPARE(entries.first().text, QStringLiteral("开始下载：[%1]\n").arg(behaviour));
            QCOMPARE(entries.first().state, 0);
            first = 1;
        }
        // The output with the start line removed. The exit0 and exit1 tools each print one line,
        // and a missing tool prints nothing.
        QCOMPARE(recorder.output().mid(download ? entries.first().text.size() : 0),
                 behaviour == "exit0" ? QStringLiteral("fine\r\n")
                 : behaviour == "exit1" ? QStringLiteral("bad\r\n")
                                        : QString());
        QVERIFY(entries.size() > first);
        // The last entry must be the single result, so nothing may be reported after it.
        QCOMPARE(entries.last().state, state);
        QVERIFY2(QRegularExpression(result).match(entries.last().text).hasMatch(), qPrintable(entries.last().text));
        // Polled, because the running flag may still be set when the result signal arrives.
        QTRY_VERIFY(!runner.isCommandRunning());
    }

    void outputPassesByteForByte()
    {
        QtRepoCmd runner;
        Recorder recorder(&runner);
        runner.setArguments({QStringLiteral("chunks")});
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 1, kWaitMs);
        // Chunks are passed on as they were read, without line buffering: the first report is the
        // partial line "half", and lines ending in \r stay as they were.
        QCOMPARE(recorder.entries.first().text, QStringLiteral("half")); // a chunk ending mid-line, as it came
        QCOMPARE(recorder.output(), QStringLiteral("half-line 10% (1/10)\rline 100% (10/10)\r\n"));
    }

    void characterSplitBetweenChunksArrivesWhole()
    {
        QtRepoCmd runner;
        Recorder recorder(&runner);
        runner.setArguments({QStringLiteral("utf8")});
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 1, kWaitMs);
        // A multibyte character split across two reads must be decoded whole, so no entry may
        // contain a replacement character.
        QCOMPARE(recorder.output(), QStringLiteral("资料\r\n"));
        for (const auto &entry : recorder.entries)
            QVERIFY(!entry.text.contains(QChar::ReplacementCharacter));
    }

    void argumentsAndWorkingDirectory()
    {
        QtRepoCmd runner;
        Recorder recorder(&runner);
        runner.downloadGroup(QStringLiteral("a project with blanks"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 1, kWaitMs);
        // Skips the start line. The tool echoes its arguments joined with '|' and then its working
        // directory, which shows that the project with blanks stays a single argument and that the
        // process runs in the canonical workspace.
        QCOMPARE(recorder.output().section(QLatin1Char('\n'), 1),
                 QStringLiteral("sync|--detach|--force-sync|--no-repo-verify|--no-clone-bundle|a project with blanks\r\n%1\r\n")
                     .arg(QDir(workspace()).canonicalPath()));
    }

    void requestFromTheResultSlotRuns()
    {
        QtRepoCmd runner;
        Recorder recorder(&runner);
        // The hook runs inside the result slot, so this downloadGroup call re-enters the runner
        // while the first run is still finishing.
        recorder.onResult = [&runner](const Recorder::Entry &entry) {
            if (entry.text.startsWith(QStringLiteral("资料同步出错")))
                runner.downloadGroup(QStringLiteral("exit0")); // while the first run is still winding down
        };
        runner.downloadGroup(QStringLiteral("exit1"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 2, kWaitMs);
        QCOMPARE(recorder.entries.last().state, int(RepoResultSuccess));
        // The last three entries belong to the second run: its start line, its "fine" output and
        // its result.
        QCOMPARE(recorder.entries.at(recorder.entries.size() - 3).text, QStringLiteral("开始下载：[exit0]\n"));
        QTRY_VERIFY(!runner.isCommandRunning());
    }

    void downloadWaitsForTheManifestCommand()
    {
        QtRepoCmd runner;
        Recorder recorder(&runner);
        runner.setArguments({QStringLiteral("slow")});
        // Issued while the slow manifest command is still pending. Every download report,
        // including its start line, must come after the manifest's result.
        runner.downloadGroup(QStringLiteral("exit0"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 2, kWaitMs);
        const auto &entries = recorder.entries;
        QCOMPARE(entries.first().download, false);
        QCOMPARE(entries.first().state, int(RepoResultSuccess));
        for (int i = 1; i < entries.size(); ++i)
            QVERIFY(entries.at(i).download);
        QCOMPARE(entries.last().state, int(RepoResultSuccess));
    }

    void emptyNameIsAConfigurationError()
    {
        QtRepoCmd runner;
        Recorder recorder(&runner);
        runner.downloadGroup(QString());
        // A missing project name is reported synchronously, with no pause and no process, and as a
        // single entry.
        QCOMPARE(recorder.entries.size(), 1); // at once, from this thread
        QCOMPARE(recorder.entries.first().text, QStringLiteral("当前资源配置错误，请重试！\n"));
        QCOMPARE(recorder.entries.first().state, int(RepoResultConfigError));
        QVERIFY(!runner.isCommandRunning());
        // Nothing more comes of it: the next command's reports follow it directly.
        runner.downloadGroup(QStringLiteral("exit0"));
        // The config error leaves no pending state behind: the next download runs normally and
        // adds exactly one result.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.output().contains(QStringLiteral("fine"))
                                     && recorder.entries.last().state == RepoResultSuccess,
                                 kWaitMs);
        QCOMPARE(recorder.results(), 2);
    }

    void configurationErrorStopsTheRunningCommand()
    {
        QtRepoCmd runner;
        Recorder recorder(&runner);
        runner.downloadGroup(QStringLiteral("hang"));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.output().contains(QStringLiteral("waiting")), kWaitMs);
        // An empty name while "hang" is running reports the config error at once and stops the
        // running command. That command then fails with code -1.
        runner.downloadGroup(QString());
        QCOMPARE(recorder.entries.last().state, int(RepoResultConfigError));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 2, kWaitMs);
        QCOMPARE(recorder.entries.last().state, int(RepoResultFailure));
        QVERIFY(recorder.entries.last().text.startsWith(QStringLiteral("资料同步出错[-1]！")));
    }

    void destroyingEndsTheToolAndItsChildren()
    {
        auto runner = std::make_unique<QtRepoCmd>();
        Recorder recorder(runner.get());
        runner->downloadGroup(QStringLiteral("hang"));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.output().contains(QStringLiteral("waiting")), kWaitMs);
        // The hanging tool writes its own pid and a child's pid, separated by a space, into this
        // file.
        QFile file(workspace() + QStringLiteral("/pids"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> pids = file.readAll().split(' ');
        QCOMPARE(pids.size(), 2);
        // The child must still be alive beforehand, or the later check would prove nothing.
        QVERIFY(!processGone(pids.at(1).toLongLong()));

        // The tool would hang for ever; the stop kills it rather than waiting.
        runner.reset();
        // The tool has to be gone as soon as the destructor returns, while its child is only
        // polled for.
        QVERIFY(processGone(pids.at(0).toLongLong()));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pids.at(1).toLongLong()), kWaitMs);
    }

    void destroyingDuringThePauseStartsNothing()
    {
        auto runner = std::make_unique<QtRepoCmd>();
        // A pause far longer than the wait allowed below, so the test can only pass if destruction
        // cuts the pause short.
        runner->setPauseBeforeStart(kLongPauseMs);
        runner->downloadGroup(QStringLiteral("hang"));
        runner->downloadGroup(QStringLiteral("exit0")); // held, then dropped
        QElapsedTimer clock;
        clock.start();
        runner.reset();
        QVERIFY(clock.elapsed() < kLongPauseMs / 2); // the pause was cut short
        // No pids file means the "hang" tool never started, and the queued exit0 request never
        // ran.
        QVERIFY(!QFileInfo::exists(workspace() + QStringLiteral("/pids")));
    }

    void downloadWithTheRealTool()
    {
        QTemporaryDir dir;
        RepoFixture fixture(dir.path());
        QVERIFY2(installRealTool(&fixture), qPrintable(fixture.errorString()));

        QtRepoCmd runner;
        Recorder recorder(&runner);
        requestInitAndDownload(&runner, fixture, QStringLiteral("board-a/examples"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 2, kWaitMs);
        QVERIFY2(recorder.entries.last().state == RepoResultSuccess, qPrintable(recorder.output()));
        // The real tool's progress lines, in the form "NN% (n/m)", reach the output.
        QVERIFY(QRegularExpression(QStringLiteral("\\d+% \\(\\d+/\\d+\\)")).match(recorder.output()).hasMatch());
        const QString root = fixture.workspacePath();
        // The project checks out under its manifest path (with a blank), its git dir sits under
        // .repo/projects by that path, and its objects sit under .repo/project-objects by the
        // project name.
        QVERIFY(QFileInfo(root + QStringLiteral("/board-a/example code/README.md")).isFile());
        QVERIFY(QFileInfo(root + QStringLiteral("/.repo/projects/board-a/example code.git")).isDir());
        QVERIFY(QFileInfo(root + QStringLiteral("/.repo/project-objects/board-a/examples.git")).isDir());
    }

    // Installed as ~/Korvan, the tool refuses the home folder as its
    // workspace; its reason reaches the manifest dialog's terminal and the
    // download log like any other output of the tool, with the failure.
    void homeWorkspaceRefusalReachesTheUser()
    {
        QTemporaryDir dir;
        RepoFixture fixture(dir.path());
        QVERIFY2(installRealTool(&fixture), qPrintable(fixture.errorString()));
        const QByteArray oldHome = qgetenv("HOME");
        // Restores HOME even when a QVERIFY returns from the test early.
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        // Making the workspace the home folder is what makes the tool refuse.
        qputenv("HOME", QFile::encodeName(fixture.workspacePath()));

        QtRepoCmd runner;
        Recorder recorder(&runner);
        requestInitAndDownload(&runner, fixture, QStringLiteral("board-a/docs"));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.results(), 2, kWaitMs);
        // Checks the manifest command's reports and then the download's. Each must carry the
        // refusal text in its output and end only in failure.
        for (const bool download : {false, true}) {
            QString output;
            for (const Recorder::Entry &entry : qAsConst(recorder.entries)) {
                if (entry.download != download)
                    continue;
                if (entry.state == RepoResultOutput)
                    output += entry.text;
                else
                    QCOMPARE(entry.state, int(RepoResultFailure));
            }
            QVERIFY2(output.contains(QStringLiteral("is your home folder"))
                         && output.contains(QStringLiteral("Install Korvan in a folder of its own, for example "
                                                           "~/Astrel/Korvan")),
                     qPrintable(output));
        }
        // The refusal happens before init creates anything in the workspace.
        QVERIFY(!QFileInfo::exists(fixture.workspacePath() + QStringLiteral("/.repo")));
    }
};

// No GUI is needed; the QTRY macros spin the event loop that delivers the runner's signals.
QTEST_GUILESS_MAIN(TestQtRepoCmd)
#include "tst_qtrepocmd.moc"
