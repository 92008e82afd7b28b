#include "fileops.h"
#include "gitrunner.h"
#include "groupedprocess.h"
#include "privatebind.h"
#include "processtree.h"
#include "repofixture.h"
#include "repolistoutput.h"
#include "repotool.h"
#include "repoworkspace.h"
#include "shardedtestmain.h"
#include "testfiles.h"
#include "treesnapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The tool with no room to write files: every write into a file fails with
// EFBIG ("File too large"), as writes fail on a full disk, for the tool and
// the git it starts.
class NoRoomProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        const struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        ::signal(SIGXFSZ, SIG_IGN); // else the first such write kills it
    }
};

// The tool under a limit on the size of the files it (and its git) may
// write. SIGXFSZ ends a process that passes it, unless ignored: then the
// write fails with EFBIG.
class FileSizeLimitedProcess : public QProcess
{
public:
    FileSizeLimitedProcess(rlim_t limit, bool ignoreSignal)
        : m_limit(limit)
        , m_ignoreSignal(ignoreSignal)
    {
    }

protected:
    void setupChildProcess() override
    {
        const struct rlimit limit = {m_limit, m_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, m_ignoreSignal ? SIG_IGN : SIG_DFL);
    }

private:
    rlim_t m_limit;
    bool m_ignoreSignal;
};

// `git daemon` serving a folder's repositories on a free loopback port. It
// leads a process group of its own, so the upload-pack and pack-objects it
// starts for a connection stop, go on and end with it.
class GitDaemon
{
public:
    ~GitDaemon()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.killGroup();
            m_process.waitForFinished(-1);
        }
    }

    // False when it did not come up (errorString() says why).
    bool start(const QString &baseDir, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A port found free may be taken before the daemon binds it: then
        // another is tried.
        for (int attempt = 0; attempt < 20; ++attempt) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            m_port = probe.serverPort();
            probe.close();
            m_process.start("git", {"daemon", "--reuseaddr", "--export-all", "--verbose", "--listen=127.0.0.1",
                                    "--port=" + QString::number(m_port), "--base-path=" + baseDir, baseDir});
            QByteArray output;
            while (!output.contains("Ready to rumble") && m_process.waitForReadyRead(-1))
                output += m_process.readAll();
            if (output.contains("Ready to rumble"))
                return true;
            m_process.waitForFinished(-1);
            m_error = output;
        }
        return false;
    }
    QString address() const { return QStringLiteral("git://127.0.0.1:%1/").arg(m_port); }
    // Stops (SIGSTOP) or continues (SIGCONT) the daemon with everything it runs.
    bool signalAll(int signal) { return ::kill(-pid_t(m_process.processId()), signal) == 0; }
    QString errorString() const { return QString::fromLocal8Bit(m_error); }

private:
    GroupedProcess m_process;
    quint16 m_port = 0;
    QByteArray m_error;
};

// A process that is gone or has ended and waits only to be reaped.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

QString systemReason(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

} // namespace

// The repository tool as a program, against the fixture's repositories.
class TestRepoTool : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RepoFixture> m_fixture;

    QString workspaceFile(const QString &relative) const
    {
        return m_fixture->workspacePath() + QLatin1Char('/') + relative;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString line(const char *name, const char *path) const
    {
        return QString::fromUtf8(path) + " :,: " + name + " :,: " + m_fixture->projectUrl(name);
    }
    // Runs the tool; returns its output lines (CR LF ends every one of them).
    QStringList run(const QStringList &arguments, int expectedExit = 0)
    {
        QByteArray output;
        QByteArray errors;
        const int exit = m_fixture->runTool(arguments, &output, &errors);
        if (exit != expectedExit)
            qWarning().noquote() << arguments << "exit" << exit << output << errors;
        [&] { QCOMPARE(exit, expectedExit); }();
        if (output.isEmpty())
            return {};
        [&] { QVERIFY2(output.endsWith("\r\n"), output.constData()); }();
        return QString::fromUtf8(output.left(output.size() - 2)).split(QStringLiteral("\r\n"));
    }
    QByteArray failingRun(const QStringList &arguments)
    {
        QByteArray errors;
        const int exit = m_fixture->runTool(arguments, nullptr, &errors);
        [&] { QVERIFY(exit != 0 && exit != -1); }();
        [&] { QVERIFY2(errors.startsWith("error: "), errors.constData()); }();
        return errors;
    }
    // git run as a test looks at the workspace; exit code 0 or a warning.
    static bool gitSucceeds(const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess git;
        git.start("git", arguments);
        if (!git.waitForFinished(-1) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0) {
            qWarning().noquote() << "git" << arguments << git.readAllStandardError();
            return false;
        }
        if (output)
            *output = git.readAllStandardOutput();
        return true;
    }
    // The project's object store, git directory and checkout are whole: git
    // finds nothing wrong with them, and the checkout holds the commit
    // unchanged.
    void verifySoundCheckout(const QString &workspace, const QString &name, const QString &path)
    {
        const QString store = workspace + "/.repo/project-objects/" + name + ".git";
        const QString gitDir = workspace + "/.repo/projects/" + path + ".git";
        QVERIFY(gitSucceeds({"--git-dir=" + store, "fsck", "--no-progress"}));
        QVERIFY(gitSucceeds({"--git-dir=" + gitDir, "fsck", "--no-progress"}));
        QByteArray status;
        QVERIFY(gitSucceeds({"-C", workspace + "/" + path, "status", "--porcelain"}, &status));
        QCOMPARE(status, QByteArray());
        QCOMPARE(readFile(workspace + "/" + path + "/README.md"), "# " + name.toUtf8() + "\n");
        QVERIFY(!QFileInfo::exists(workspace + "/.repo/tmp/new"));
    }
    // Hooks of the user's git configuration that hold every checkout until
    // the test releases it: each writes its process id to the file
    // "reached", then waits for the file "release" (at most ten minutes).
    // Returns the folder of the two files.
    QString holdCheckouts()
    {
        const QString dir = m_dir->path() + "/hold";
        const QByteArray hook = "#!/bin/sh\n"
                                "echo $$ >> '" + dir.toUtf8() + "/reached'\n"
                                "i=0\n"
                                "while [ ! -e '" + dir.toUtf8() + "/release' ] && [ $i -lt 6000 ]; do\n"
                                "    sleep 0.1; i=$((i + 1))\n"
                                "done\n";
        [&] {
            QVERIFY(writeTestFile(dir + "/hooks/post-checkout", hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(writeTestFile(dir + "/gitconfig", "[core]\n\thooksPath = " + dir.toUtf8() + "/hooks\n"));
        }();
        qputenv("GIT_CONFIG_GLOBAL", QFile::encodeName(dir + "/gitconfig"));
        return dir;
    }
    static QByteArray readAvailable(QProcess &process, QByteArray *collected)
    {
        *collected += process.readAllStandardOutput();
        return *collected;
    }

    static constexpr char kServedProject[] = "big/blob";
    // The stall limit of the tests that stop a server: long enough that git
    // on a loaded machine is not taken for stalled before the server stops.
    static constexpr int kTestStallSeconds = 10;
    static constexpr int kServedFileBytes = 4 * 1024 * 1024;
    // Adds kServedProject, a README and a file of some 4 MB (that do not
    // compress, unless compressible: then the pack is small), as a project
    // of the manifest's second remote at address ("git://..."), and
    // initialises the workspace.
    void addServedProject(const QString &address, bool compressible = false)
    {
        RepoFixture::Project served;
        served.name = kServedProject;
        QByteArray blob(kServedFileBytes, '\0');
        QRandomGenerator random(7);
        if (!compressible)
            random.fillRange(reinterpret_cast<quint32 *>(blob.data()), blob.size() / int(sizeof(quint32)));
        served.files = {{"README.md", "# " + QByteArray(kServedProject) + "\n"}, {"blob.bin", blob}};
        m_fixture->addProject(served);
        QByteArray xml = RepoFixture::manifestXml(m_fixture->projects());
        xml.replace("<default ", "<remote name=\"served\" fetch=\"" + address.toUtf8() + "\"/>\n  <default ");
        xml.replace("<project name=\"" + QByteArray(kServedProject) + "\"",
                    "<project remote=\"served\" name=\"" + QByteArray(kServedProject) + "\"");
        m_fixture->setManifestXml(xml);
        QVERIFY2(m_fixture->refresh(), qPrintable(m_fixture->errorString()));
        QVERIFY(m_fixture->initWorkspace());
    }
    QString servedPackDir() const
    {
        return workspaceFile(".repo/project-objects/" + QString(kServedProject) + ".git/objects/pack");
    }
    // The files a fetch was writing when it was ended, in the object store
    // of kServedProject.
    QStringList fetchLeftovers() const
    {
        return QDir(servedPackDir()).entryList({"tmp_*", "*.keep"}, QDir::Files | QDir::Hidden);
    }
    // The tool started on `sync kServedProject`, giving up on a silent
    // server after stallSeconds.
    void startServedSync(QProcess *tool, int stallSeconds)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(GitRunner::kStallLimitVariable, QString::number(stallSeconds));
        tool->setProcessEnvironment(environment);
        tool->setWorkingDirectory(m_fixture->workspacePath());
        tool->start(RepoFixture::toolPath(), {"sync", "--force-sync", kServedProject});
    }
    // A git daemon over the fixture's repositories that sends only the
    // first part of the first pack it is asked for (by a pack-objects hook
    // of its global configuration) and then nothing more; the file "sent"
    // in the returned folder appears once it has.
    QString startStallingDaemon(GitDaemon *daemon)
    {
        const QString dir = m_dir->path() + "/stall";
        const QByteArray hook = "#!/bin/sh\n"
                                "if mv '" + dir.toUtf8() + "/stall-once' '" + dir.toUtf8() + "/stalled' 2>/dev/null; then\n"
                                "    \"$@\" | head -c 300000\n"
                                "    : > '" + dir.toUtf8() + "/sent'\n"
                                "    exec sleep 600\n"
                                "fi\n"
                                "exec \"$@\"\n";
        [&] {
            QVERIFY(writeTestFile(dir + "/hook", hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(writeTestFile(dir + "/stall-once", QByteArray()));
            QVERIFY(writeTestFile(dir + "/gitconfig", "[uploadpack]\n\tpackObjectsHook = " + dir.toUtf8() + "/hook\n"));
        }();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GIT_CONFIG_GLOBAL", dir + "/gitconfig");
        environment.insert("GIT_CONFIG_NOSYSTEM", "1");
        [&] { QVERIFY2(daemon->start(m_fixture->remotePath(), environment), qPrintable(daemon->errorString())); }();
        return dir;
    }
    // Every process below the tool, once git has started receiving (or the
    // tool has ended).
    static QVector<qint64> waitForReceiving(QProcess &tool, QByteArray *output)
    {
        QVector<qint64> started;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(readAvailable(tool, output).contains("Receiving objects")
                                         || tool.state() == QProcess::NotRunning,
                                     120000);
        }();
        if (tool.state() != QProcess::NotRunning)
            started = descendantProcesses(tool.processId());
        return started;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fixture = std::make_unique<RepoFixture>(m_dir->path());
        QVERIFY2(m_fixture->buildStandard(), qPrintable(m_fixture->errorString()));
    }
    void cleanup()
    {
        qunsetenv("GIT_CONFIG_GLOBAL");
        m_fixture.reset();
        m_dir.reset();
    }

    void initCreatesTheManifestCheckout()
    {
        QVERIFY(m_fixture->initWorkspace());
        QVERIFY(QFileInfo(workspaceFile(".repo/manifests/default.xml")).isFile());
        QCOMPARE(readFile(workspaceFile(".repo/manifests/sys_groups/01_boards.json")),
                 RepoFixture::standardCatalogue().value("01_boards.json"));
        QVERIFY(!QFileInfo::exists(workspaceFile(".repo/manifests.tmp")));
        // Nothing is checked out yet.
        QCOMPARE(run({"list"}), QStringList());
        QCOMPARE(run({"list", "-n", "-g", "board-a"}), QStringList());
    }

    void initAgainSwitchesBranch()
    {
        QVERIFY(m_fixture->initWorkspace());
        QVERIFY(m_fixture->createBranch(RepoFixture::kManifestName, "master_gitee_en"));
        QVERIFY(m_fixture->commitFiles(RepoFixture::kManifestName, {{"sys_groups/01_boards.json", "{}\n"}}));
        QVERIFY(m_fixture->initWorkspace("master_gitee_en"));
        // The new branch was made before the commit, so it keeps the old file.
        QCOMPARE(readFile(workspaceFile(".repo/manifests/sys_groups/01_boards.json")),
                 RepoFixture::standardCatalogue().value("01_boards.json"));
        run({"sync", RepoFixture::kManifestName});
        QCOMPARE(readFile(workspaceFile(".repo/manifests/sys_groups/01_boards.json")),
                 RepoFixture::standardCatalogue().value("01_boards.json"));
    }

    void initFailureLeavesNoCheckout_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("branch");
        QTest::newRow("unreachable address") << "file:///nonexistent/manifest" << RepoFixture::kManifestBranch;
        QTest::newRow("missing branch") << "" << "no_such_branch";
    }
    void initFailureLeavesNoCheckout()
    {
        QFETCH(QString, url);
        QFETCH(QString, branch);
        failingRun({"init", "-u", url.isEmpty() ? m_fixture->manifestUrl() : url, "-b", branch});
        QVERIFY(!QFileInfo::exists(workspaceFile(".repo")));
        // Without a checkout every other command says so.
        failingRun({"list", "-a"});
        failingRun({"sync", RepoFixture::kManifestName});
    }

    void listAllOfAGroup()
    {
        QVERIFY(m_fixture->initWorkspace());
        QCOMPARE(run({"list", "-a", "-g", "board-a"}),
                 QStringList({line("board-a/docs", "board-a/docs"),
                              line("board-a/examples", "board-a/example code"),
                              line("common/sdk", "common/sdk")}));
        QCOMPARE(run({"list", "-a", "-g", "tools"}), QStringList({line("tools/flasher", "tools/flasher")}));
        QCOMPARE(run({"list", "-a", "-g", "no-such-group"}), QStringList());
        // A leading "-" leaves that group's projects out (common/sdk is in board-a too).
        QCOMPARE(run({"list", "-a", "-g", "default,-board-a"}),
                 QStringList({line("board-b/docs", "board-b/docs"), line("tools/flasher", "tools/flasher")}));
        QCOMPARE(run({"list", "-a"}).size(), RepoFixture::standardProjects().size());
    }

    // `list` takes the manifest's address from the checkout's configuration
    // as git would, reading the file itself where it can and asking git
    // where the file leaves it open.
    void listReadsTheManifestAddressAsGitDoes_data()
    {
        QTest::addColumn<QByteArray>("remoteSection"); // replaces [remote "origin"] of the manifest checkout
        QTest::addColumn<QByteArray>("included");       // a file the configuration includes
        QTest::addColumn<QByteArray>("userConfig");     // the user's ~/.gitconfig
        QTest::newRow("plain") << QByteArray("[remote \"origin\"]\n\turl = file:///else/where/m\n")
                               << QByteArray() << QByteArray();
        QTest::newRow("quoted, with comments")
            << QByteArray("[remote \"origin\"] # moved\n\turl = \"file:///else/where/m\" ; by hand\n") << QByteArray()
            << QByteArray();
        QTest::newRow("the last of two") << QByteArray("[remote \"origin\"]\n\turl = file:///old/m\n"
                                                       "\turl = file:///else/where/m\n")
                                         << QByteArray() << QByteArray();
        QTest::newRow("in an included file") << QByteArray("[include]\n\tpath = extra\n") << QByteArray(
            "[remote \"origin\"]\n\turl = file:///else/where/m\n") << QByteArray();
        QTest::newRow("in the user's configuration only")
            << QByteArray() << QByteArray() << QByteArray("[remote \"origin\"]\n\turl = file:///else/where/m\n");
    }
    void listReadsTheManifestAddressAsGitDoes()
    {
        QFETCH(QByteArray, remoteSection);
        QFETCH(QByteArray, included);
        QFETCH(QByteArray, userConfig);
        QVERIFY(m_fixture->initWorkspace());
        const QString gitDir = workspaceFile(".repo/manifests/.git");
        QFile config(gitDir + "/config");
        QVERIFY(config.open(QIODevice::ReadOnly));
        QByteArray text = config.readAll();
        config.close();
        const int start = text.indexOf("[remote \"origin\"]");
        const int end = text.indexOf('[', start + 1);
        QVERIFY(start >= 0 && end > start);
        text.replace(start, end - start, remoteSection);
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(text);
        config.close();
        if (!included.isEmpty()) {
            QFile extra(gitDir + "/extra");
            QVERIFY(extra.open(QIODevice::WriteOnly));
            extra.write(included);
        }
        // The tool's git sees a home of the test's own, never the caller's.
        const QByteArray home = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        QVERIFY(QDir().mkpath(m_dir->filePath("home")));
        qputenv("HOME", QFile::encodeName(m_dir->filePath("home")));
        if (!userConfig.isEmpty()) {
            QFile user(m_dir->filePath("home/.gitconfig"));
            QVERIFY(user.open(QIODevice::WriteOnly));
            user.write(userConfig);
        }

        QCOMPARE(run({"list", "-a", "-g", "tools"}),
                 QStringList({"tools/flasher :,: tools/flasher :,: file:///else/where/tools/flasher"}));
    }

    // The standard reading of includes, removals, extensions and local
    // manifests: `list` prints what the same content written out in one
    // file gives, for every group the program asks for, and `sync` finds
    // the projects where the reading puts them.
    void listThroughIncludesMatchesTheFlatManifest()
    {
        const QByteArray head = "<?xml version=\"1.0\"?>\n<manifest>\n<remote name=\"origin\" fetch=\".\"/>\n"
                                "<default remote=\"origin\" revision=\"master\"/>\n";
        m_fixture->setManifestXml(
            head + "<project name=\"board-a/docs\" groups=\"board-a\"/>\n"
                   "<project name=\"board-a/examples\" path=\"board-a/example code\" groups=\"board-a\"/>\n"
                   "<include name=\"boards/b.xml\" groups=\"boards\"/>\n"
                   "<remove-project name=\"tools/flasher\"/>\n"
                   "<extend-project name=\"common/sdk\" groups=\"extra\"/>\n</manifest>\n");
        QVERIFY(m_fixture->commitManifest());
        QVERIFY(m_fixture->commitFiles(
            RepoFixture::kManifestName,
            {{"boards/b.xml", "<manifest>\n<project name=\"board-b/docs\" groups=\"board-b\"/>\n"
                              "<include name=\"boards/common.xml\"/>\n</manifest>\n"},
             {"boards/common.xml", "<manifest>\n<project name=\"common/sdk\" groups=\"common\"/>\n"
                                   "<project name=\"tools/flasher\" groups=\"tools\"/>\n</manifest>\n"}}));
        QVERIFY(m_fixture->initWorkspace());
        QVERIFY(writeTestFile(workspaceFile(".repo/local_manifests/mine.xml"),
                              "<manifest>\n<remove-project name=\"board-a/docs\"/>\n"
                              "<project name=\"board-a/docs\" path=\"mine/docs\"/>\n</manifest>\n"));
        const QList<QStringList> listings{{"-a"},
                                          {"-a", "-g", "board-a"},
                                          {"-a", "-g", "boards"},
                                          {"-a", "-g", "extra"},
                                          {"-a", "-g", "local::mine"},
                                          {"-a", "-r", "docs"}};
        QList<QStringList> read;
        for (const QStringList &arguments : listings)
            read << run(QStringList{"list"} + arguments);
        QCOMPARE(read.first(), QStringList({line("board-a/examples", "board-a/example code"),
                                            line("board-b/docs", "board-b/docs"), line("common/sdk", "common/sdk"),
                                            line("board-a/docs", "mine/docs")}));
        QCOMPARE(read.at(4), QStringList({line("board-a/docs", "mine/docs")}));
        run({"sync", "board-b/docs", "board-a/docs"});
        QCOMPARE(readFile(workspaceFile("mine/docs/README.md")), QByteArray("# board-a/docs\n"));
        QVERIFY(!QFileInfo::exists(workspaceFile("board-a/docs")));
        QVERIFY(failingRun({"sync", "tools/flasher"}).contains("not in the manifest"));

        m_fixture->setManifestXml(
            head + "<project name=\"board-a/examples\" path=\"board-a/example code\" groups=\"board-a\"/>\n"
                   "<project name=\"board-b/docs\" groups=\"board-b,boards\"/>\n"
                   "<project name=\"common/sdk\" groups=\"common,boards,extra\"/>\n"
                   "<project name=\"board-a/docs\" path=\"mine/docs\" groups=\"local::mine\"/>\n</manifest>\n");
        QVERIFY(m_fixture->commitManifest());
        QVERIFY(QFile::remove(workspaceFile(".repo/local_manifests/mine.xml")));
        run({"sync", RepoFixture::kManifestName});
        QList<QStringList> flat;
        for (const QStringList &arguments : listings)
            flat << run(QStringList{"list"} + arguments);
        QCOMPARE(read, flat);
    }

    // copyfile and linkfile are not carried out: one warning line each, on
    // standard error, which the program does not read for `list`; what it
    // reads stays the same lines.
    void skippedElementsAreWarnedOfApart()
    {
        QByteArray xml = RepoFixture::manifestXml(m_fixture->projects());
        xml.replace("path=\"board-a/docs\" groups=\"board-a\"/>",
                    "path=\"board-a/docs\" groups=\"board-a\"><copyfile src=\"README.md\" dest=\"top.md\"/>"
                    "<linkfile src=\"README.md\" dest=\"link.md\"/></project>");
        m_fixture->setManifestXml(xml);
        QVERIFY(m_fixture->commitManifest());
        QVERIFY(m_fixture->initWorkspace());
        const QStringList warnings{
            "warning: project board-a/docs: <copyfile src=\"README.md\" dest=\"top.md\"> is not carried out",
            "warning: project board-a/docs: <linkfile src=\"README.md\" dest=\"link.md\"> is not carried out"};

        QByteArray output;
        QByteArray errors;
        QCOMPARE(m_fixture->runTool({"list", "-a", "-g", "board-a"}, &output, &errors), 0);
        QCOMPARE(QString::fromUtf8(errors).split("\r\n", Qt::SkipEmptyParts), warnings);
        QStringList listed;
        for (const RepoListEntry &entry : RepoListOutput::parse(QString::fromUtf8(output)))
            listed << entry.path;
        QCOMPARE(listed, QStringList({"board-a/docs", "board-a/example code", "common/sdk"}));
        // A listing without that project has nothing to warn of.
        QCOMPARE(m_fixture->runTool({"list", "-a", "-g", "tools"}, &output, &errors), 0);
        QCOMPARE(errors, QByteArray());

        QCOMPARE(m_fixture->runTool({"sync", "board-a/docs"}, &output, &errors), 0);
        QCOMPARE(QString::fromUtf8(errors).split("\r\n", Qt::SkipEmptyParts), warnings);
        QVERIFY(QFileInfo(workspaceFile("board-a/docs/README.md")).isFile());
        QVERIFY(!QFileInfo::exists(workspaceFile("top.md")) && !QFileInfo(workspaceFile("link.md")).isSymLink());
    }

    // A local manifest is never ignored: the old single file is refused,
    // and what the local manifests declare is checked like the rest.
    void localManifestsAreReadOrRefused_data()
    {
        QTest::addColumn<QString>("file"); // under .repo
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("the old single local manifest")
            << "local_manifest.xml" << QByteArray("<manifest/>") << QByteArray("local_manifest.xml is not read");
        QTest::newRow("a project climbing out")
            << "local_manifests/x.xml" << QByteArray("<manifest><project name=\"common/sdk\" path=\"../out\"/></manifest>")
            << QByteArray("path \"../out\"");
        QTest::newRow("a project in a hidden folder")
            << "local_manifests/x.xml"
            << QByteArray("<manifest><project name=\"common/sdk\" path=\".config/autostart\"/></manifest>")
            << QByteArray("hidden");
        QTest::newRow("a removal matching nothing")
            << "local_manifests/x.xml" << QByteArray("<manifest><remove-project name=\"no/such\"/></manifest>")
            << QByteArray("matches no project");
    }
    void localManifestsAreReadOrRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, why);
        QVERIFY(m_fixture->initWorkspace());
        QVERIFY(writeTestFile(workspaceFile(".repo/" + file), content));
        QVERIFY2(failingRun({"list", "-a"}).contains(why), qPrintable(file));
        QVERIFY(failingRun({"sync", "common/sdk"}).contains(why));
        QVERIFY(!QFileInfo::exists(workspaceFile("common/sdk")));
    }

    void syncCreatesTheLayoutWithProgress()
    {
        QVERIFY(m_fixture->initWorkspace());
        QByteArray output;
        QCOMPARE(m_fixture->runTool({"sync", "--detach", "--force-sync", "--no-repo-verify", "--no-clone-bundle",
                                     "board-a/examples"},
                                    &output),
                 0);
        // Progress rewritten in place, in the form the download window reads.
        QVERIFY2(output.contains('\r'), output.constData());
        QVERIFY2(QRegularExpression(QStringLiteral("\\d+% \\(\\d+/\\d+\\)")).match(QString::fromUtf8(output)).hasMatch(),
                 output.constData());
        QVERIFY(!QRegularExpression(QStringLiteral("[^\\r]\\n")).match(QString::fromUtf8(output)).hasMatch());

        QVERIFY(QFileInfo(workspaceFile(".repo/project-objects/board-a/examples.git")).isDir());
        QVERIFY(QFileInfo(workspaceFile(".repo/projects/board-a/example code.git")).isDir());
        QCOMPARE(readFile(workspaceFile("board-a/example code/README.md")), QByteArray("# board-a/examples\n"));

        QCOMPARE(run({"list", "-n"}), QStringList({"board-a/examples"}));
        QCOMPARE(run({"list", "-g", "board-a"}), QStringList({line("board-a/examples", "board-a/example code")}));
        QCOMPARE(run({"list", "-g", "board-b"}), QStringList());

        // The checkout is an ordinary git working tree, detached.
        QProcess git;
        git.setWorkingDirectory(workspaceFile("board-a/example code"));
        git.start("git", {"status", "--porcelain", "--branch"});
        QVERIFY(git.waitForFinished());
        QCOMPARE(git.readAllStandardOutput(), QByteArray("## HEAD (no branch)\n"));
    }

    void searchMatchesPathOrName_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name, other case") << QStringList{"-a", "-r", "SDK"} << QStringList{"common/sdk"};
        QTest::newRow("path only") << QStringList{"-a", "-r", "example code"} << QStringList{"board-a/examples"};
        QTest::newRow("expression") << QStringList{"-a", "-r", "^board-.*/docs$"}
                                    << QStringList{"board-a/docs", "board-b/docs"};
        QTest::newRow("invalid expression as text") << QStringList{"-a", "-r", "docs["} << QStringList();
        QTest::newRow("checked out only") << QStringList{"-r", "docs"} << QStringList{"board-b/docs"};
    }
    void searchMatchesPathOrName()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, names);
        QVERIFY(m_fixture->initWorkspace());
        run({"sync", "board-b/docs"});
        QStringList found;
        for (const QString &entry : run(QStringList{"list"} + arguments))
            found << entry.section(" :,: ", 1, 1);
        QCOMPARE(found, names);
    }

    void syncOfAnUnknownNameFails()
    {
        QVERIFY(m_fixture->initWorkspace());
        const QByteArray errors = failingRun({"sync", "--force-sync", "board-a/docs", "no/such-project"});
        QVERIFY(errors.contains("no/such-project"));
        // Names are checked before anything is fetched.
        QVERIFY(!QFileInfo::exists(workspaceFile("board-a/docs")));
        QVERIFY(!QFileInfo::exists(workspaceFile(".repo/projects")));
    }

    void syncOfAnUnreachableProjectFails()
    {
        RepoFixture::Project ghost;
        ghost.name = "ghost";
        ghost.withRepository = false;
        m_fixture->addProject(ghost);
        QVERIFY(m_fixture->commitManifest());
        QVERIFY(m_fixture->initWorkspace());
        const QByteArray errors = failingRun({"sync", "--force-sync", "ghost"});
        // With the reason git gave, taken from its merged output.
        QVERIFY2(errors.contains("cannot fetch ghost from ") && errors.contains("(fatal: "), errors.constData());
        QVERIFY(!QFileInfo::exists(workspaceFile("ghost")));
        QCOMPARE(run({"list", "-n"}), QStringList());
    }

    // Variables that would point git at another repository, set where the
    // tool is started, change nothing: the project is synced into its own
    // places and nothing is written where they point.
    void repositoryVariablesDoNotRedirectGit()
    {
        QVERIFY(m_fixture->initWorkspace());
        const QString decoy = m_dir->path() + "/decoy";
        QVERIFY(QDir().mkpath(decoy));
        const QList<QPair<QByteArray, QString>> variables{
            {"GIT_DIR", decoy + "/git"},
            {"GIT_WORK_TREE", decoy + "/tree"},
            {"GIT_INDEX_FILE", decoy + "/index"},
            {"GIT_OBJECT_DIRECTORY", decoy + "/objects"},
            {"GIT_COMMON_DIR", decoy + "/common"},
        };
        for (const auto &[name, value] : variables)
            qputenv(name.constData(), QFile::encodeName(value));
        QByteArray output;
        QByteArray errors;
        const int exit = m_fixture->runTool({"sync", "--detach", "--force-sync", "--no-repo-verify",
                                             "--no-clone-bundle", "common/sdk"},
                                            &output, &errors);
        for (const auto &variable : variables)
            qunsetenv(variable.first.constData());
        QVERIFY2(exit == 0, (output + errors).constData());
        verifySoundCheckout(m_fixture->workspacePath(), "common/sdk", "common/sdk");
        QCOMPARE(QDir(decoy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void manifestSyncUpdatesTheCatalogue()
    {
        QVERIFY(m_fixture->initWorkspace());
        QVERIFY(m_fixture->commitFiles(RepoFixture::kManifestName,
                                       {{"sys_groups/03_new.json", "{\"新\": []}\n"},
                                        {"sys_groups/02_tools.json", QByteArray()}}));
        // Local edits of the checkout do not survive: it follows the remote.
        QFile::remove(workspaceFile(".repo/manifests/sys_groups/01_boards.json"));
        run({"sync", "--detach", "--force-sync", "--no-repo-verify", "--no-clone-bundle",
             RepoFixture::kManifestName});
        QCOMPARE(QDir(workspaceFile(".repo/manifests/sys_groups")).entryList({"*.json"}),
                 QStringList({"01_boards.json", "03_new.json"}));
    }

    // A sync of projects uses a manifest updated moments ago as it stands
    // (a queue of downloads would fetch it for every project); any other
    // record has it fetched first. A sync of the manifest itself always does.
    void projectSyncUsesAFreshManifest_data()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QTest::addColumn<QByteArray>("stamp"); // null: no record
        QTest::addColumn<bool>("fetched");
        QTest::newRow("updated moments ago") << QByteArray::number(now - 1000) << false;
        QTest::newRow("updated over a minute ago") << QByteArray::number(now - RepoTool::kManifestFreshMs - 1000)
                                                   << true;
        QTest::newRow("a record from the future: the clock was set back")
            << QByteArray::number(now + RepoTool::kManifestFreshMs) << true;
        QTest::newRow("an unreadable record") << QByteArray("soon") << true;
        QTest::newRow("no record") << QByteArray() << true;
    }
    void projectSyncUsesAFreshManifest()
    {
        QFETCH(QByteArray, stamp);
        QFETCH(bool, fetched);
        QVERIFY(m_fixture->initWorkspace());
        RepoFixture::Project added;
        added.name = "board-a/added";
        added.withRepository = false;
        m_fixture->addProject(added);
        QVERIFY(m_fixture->commitManifest());
        const QString stampFile = RepoWorkspace(m_fixture->workspacePath()).manifestStampFile();
        if (!stamp.isNull())
            QVERIFY(writeTestFile(stampFile, stamp));

        run({"sync", "--force-sync", "common/sdk"});
        QCOMPARE(run({"list", "-a", "-n"}).join('\n').contains("board-a/added"), fetched);
        // Brought up to date now: the next project sync leaves it alone.
        if (fetched)
            QVERIFY(readFile(stampFile).toLongLong() > QDateTime::currentMSecsSinceEpoch() - RepoTool::kManifestFreshMs);

        run({"sync", RepoFixture::kManifestName});
        QVERIFY(run({"list", "-a", "-n"}).join('\n').contains("board-a/added"));
    }

    void forceSyncOverwritesLocalChanges()
    {
        QVERIFY(m_fixture->initWorkspace());
        run({"sync", "board-a/docs"});
        const QString readme = workspaceFile("board-a/docs/README.md");
        QVERIFY(m_fixture->commitFiles("board-a/docs", {{"README.md", "upstream\n"}}));
        QFile file(readme);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("local\n");
        file.close();

        failingRun({"sync", "board-a/docs"});
        QCOMPARE(readFile(readme), QByteArray("local\n"));
        run({"sync", "--force-sync", "board-a/docs"});
        QCOMPARE(readFile(readme), QByteArray("upstream\n"));
    }

    void projectsSharingANameShareTheObjectStore()
    {
        RepoFixture::Project copy;
        copy.name = "common/sdk";
        copy.path = "mirror/sdk";
        copy.withRepository = false; // the repository exists already
        m_fixture->addProject(copy);
        QVERIFY(m_fixture->commitManifest());
        QVERIFY(m_fixture->initWorkspace());
        run({"sync", "--force-sync", "common/sdk"});
        QVERIFY(QFileInfo(workspaceFile("common/sdk/README.md")).isFile());
        QVERIFY(QFileInfo(workspaceFile("mirror/sdk/README.md")).isFile());
        QCOMPARE(QDir(workspaceFile(".repo/project-objects/common")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"sdk.git"}));
    }

    void refusedManifestPaths_data()
    {
        QTest::addColumn<QByteArray>("project");
        QTest::addColumn<QString>("outside"); // must not appear, relative to the workspace
        QTest::newRow("climbing out") << QByteArray("name=\"board-a/docs\" path=\"../escaped\"") << "../escaped";
        QTest::newRow("absolute") << QByteArray("name=\"board-a/docs\" path=\"ABSOLUTE\"") << "ABSOLUTE";
        QTest::newRow("into .repo") << QByteArray("name=\"board-a/docs\" path=\".repo/manifests/x\"")
                                    << ".repo/manifests/x";
        QTest::newRow("name climbing out of the object store")
            << QByteArray("name=\"../../escaped\" path=\"fine\"") << "escaped.git";
        QTest::newRow("option as a name") << QByteArray("name=\"--upload-pack=touch x\" path=\"fine\"") << "fine";
    }
    void refusedManifestPaths()
    {
        QFETCH(QByteArray, project);
        QFETCH(QString, outside);
        const QString absolute = m_dir->path() + "/absolute-target";
        project.replace("ABSOLUTE", absolute.toUtf8());
        outside.replace("ABSOLUTE", absolute);

        QVERIFY(m_fixture->initWorkspace());
        m_fixture->setManifestXml("<manifest><remote name=\"origin\" fetch=\".\"/>"
                                  "<default remote=\"origin\" revision=\"master\"/>"
                                  "<project " + project + "/></manifest>\n");
        QVERIFY(m_fixture->commitManifest());

        const QByteArray errors = failingRun({"sync", "--force-sync", "board-a/docs", "fine"});
        QVERIFY2(errors.contains("manifest refused"), errors.constData());
        failingRun({"list", "-a"});
        const QString target = QFileInfo(outside).isAbsolute() ? outside : workspaceFile(outside);
        QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
        QVERIFY(!QFileInfo::exists(workspaceFile(".repo/projects")));
    }

    // The tool knows its installation as the folder above repo_bin/. A
    // manifest that would check a project out over it, into it or around it
    // is refused whole, also with --force-sync, before anything is fetched:
    // a project carrying a "Korvan" and a "repo_bin/repo" would otherwise
    // replace the program and the tool itself.
    void manifestOverTheInstallationIsRefused_data()
    {
        QTest::addColumn<QString>("installation"); // relative to the workspace
        QTest::addColumn<QString>("path");
        QTest::newRow("the installation itself") << "Korvan" << "Korvan";
        QTest::newRow("a folder inside it") << "Korvan" << "Korvan/repo_bin";
        QTest::newRow("a folder that holds it") << "apps/Korvan" << "apps";
    }
    void manifestOverTheInstallationIsRefused()
    {
        QFETCH(QString, installation);
        QFETCH(QString, path);
        const QString appDir = workspaceFile(installation);
        QVERIFY2(m_fixture->useInstalledTool(appDir), qPrintable(m_fixture->errorString()));
        QVERIFY(m_fixture->initWorkspace());
        QVERIFY(m_fixture->commitFiles("common/sdk", {{"Korvan", "#!/bin/sh\necho replaced\n"},
                                                      {"repo_bin/repo", "#!/bin/sh\necho replaced\n"}}));
        RepoFixture::Project over;
        over.name = "common/sdk";
        over.path = path;
        over.withRepository = false; // the repository exists already
        m_fixture->addProject(over);
        QVERIFY(m_fixture->commitManifest());
        const QStringList before = treeSnapshot(appDir);

        const QByteArray errors = failingRun({"sync", "--force-sync", "common/sdk"});
        QVERIFY2(errors.contains("manifest refused") && errors.contains("installation"), errors.constData());
        failingRun({"list", "-a"});
        QCOMPARE(treeSnapshot(appDir), before);
        QVERIFY(!QFileInfo::exists(workspaceFile(".repo/projects")));
    }

    // The installation stays out of reach whichever way a project gets its
    // path: an include, an extension's dest-path or a local manifest.
    void projectsMovedOverTheInstallationAreRefused_data()
    {
        QTest::addColumn<QByteArray>("mainChild"); // appended to the standard manifest
        QTest::addColumn<QByteArray>("included");  // boards/x.xml
        QTest::addColumn<QByteArray>("local");     // .repo/local_manifests/x.xml
        QTest::newRow("an extension moving a project onto it")
            << QByteArray("<extend-project name=\"common/sdk\" dest-path=\"Korvan\"/>") << QByteArray() << QByteArray();
        QTest::newRow("an included project inside it")
            << QByteArray("<include name=\"boards/x.xml\"/>")
            << QByteArray("<manifest><project name=\"board-b/docs\" path=\"Korvan/repo_bin\"/></manifest>")
            << QByteArray();
        QTest::newRow("a local manifest's project on it, after removing the one there")
            << QByteArray() << QByteArray()
            << QByteArray("<manifest><remove-project name=\"common/sdk\"/>"
                          "<project name=\"common/sdk\" path=\"Korvan\"/></manifest>");
    }
    void projectsMovedOverTheInstallationAreRefused()
    {
        QFETCH(QByteArray, mainChild);
        QFETCH(QByteArray, included);
        QFETCH(QByteArray, local);
        const QString appDir = workspaceFile("Korvan");
        QVERIFY2(m_fixture->useInstalledTool(appDir), qPrintable(m_fixture->errorString()));
        QVERIFY(m_fixture->commitFiles("common/sdk", {{"repo_bin/repo", "#!/bin/sh\necho replaced\n"}}));
        QVERIFY(m_fixture->initWorkspace());
        QByteArray xml = RepoFixture::manifestXml(m_fixture->projects());
        xml.replace("</manifest>", mainChild + "</manifest>");
        m_fixture->setManifestXml(xml);
        QVERIFY(m_fixture->commitManifest());
        if (!included.isEmpty())
            QVERIFY(m_fixture->commitFiles(RepoFixture::kManifestName, {{"boards/x.xml", included}}));
        if (!local.isEmpty())
            QVERIFY(writeTestFile(workspaceFile(".repo/local_manifests/x.xml"), local));
        const QStringList before = treeSnapshot(appDir);

        const QByteArray errors = failingRun({"sync", "--force-sync", "common/sdk", "board-b/docs"});
        QVERIFY2(errors.contains("manifest refused") && errors.contains("installation"), errors.constData());
        failingRun({"list", "-a"});
        QCOMPARE(treeSnapshot(appDir), before);
        QVERIFY(!QFileInfo::exists(workspaceFile(".repo/projects")));
    }

    // A checkout goes only where nothing is, into an empty folder, or over a
    // checkout of the same project; --force-sync overwrites local changes in
    // the project's own checkout, never a folder of someone else's.
    void checkoutOverAForeignFolderIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder with files of its own") << "files";
        QTest::newRow("another git repository") << "repository";
        QTest::newRow("a file") << "file";
        QTest::newRow("the checkout of another project") << "other project";
    }
    void checkoutOverAForeignFolderIsRefused()
    {
        QFETCH(QString, kind);
        const QString folder = workspaceFile("board-a/docs");
        QVERIFY(m_fixture->initWorkspace());
        if (kind == "files") {
            QVERIFY(QDir().mkpath(folder));
            QFile notes(folder + "/README.md");
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("my own notes\n");
        } else if (kind == "repository") {
            QVERIFY(QDir().mkpath(folder));
            QProcess git;
            git.start("git", {"init", "-q", "--", folder});
            QVERIFY(git.waitForFinished(-1));
            QCOMPARE(git.exitCode(), 0);
        } else if (kind == "file") {
            QVERIFY(QDir().mkpath(workspaceFile("board-a")));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("a file where the checkout goes\n");
        } else {
            // board-b/docs is checked out at board-a/docs, then the manifest
            // gives that path to board-a/docs.
            QByteArray xml = RepoFixture::manifestXml(m_fixture->projects());
            xml.replace("name=\"board-a/docs\" path=\"board-a/docs\"", "name=\"board-a/docs\" path=\"unused\"");
            xml.replace("name=\"board-b/docs\" path=\"board-b/docs\"", "name=\"board-b/docs\" path=\"board-a/docs\"");
            m_fixture->setManifestXml(xml);
            QVERIFY(m_fixture->commitManifest());
            run({"sync", "board-b/docs"});
            QCOMPARE(readFile(folder + "/README.md"), QByteArray("# board-b/docs\n"));
            m_fixture->setManifestXml(RepoFixture::manifestXml(m_fixture->projects()));
            QVERIFY(m_fixture->commitManifest());
        }
        const QStringList before = treeSnapshot(m_fixture->workspacePath() + "/board-a");

        const QByteArray errors = failingRun({"sync", "--force-sync", "board-a/docs"});
        QVERIFY2(errors.contains("board-a/docs"), errors.constData());
        QCOMPARE(treeSnapshot(m_fixture->workspacePath() + "/board-a"), before);
        if (kind != "other project") // that one's git directory is there, and is board-b/docs'
            QCOMPARE(run({"list", "-n"}), QStringList());
    }

    // A checkout made moments ago can plant a link on the way of the next
    // project of the same sync: "common/sdk" at "a" holds "b -> TARGET", and
    // the same name at "a/b" would be checked out through it. The place is
    // walked again right before each project is written; only that project
    // is refused.
    void linkPlantedByACheckoutIsNotFollowed_data()
    {
        QTest::addColumn<QString>("target"); // of the link; OUTSIDE: a folder beside the workspace
        QTest::newRow("to the installation") << "../Korvan";
        QTest::newRow("out of the workspace") << "OUTSIDE";
    }
    void linkPlantedByACheckoutIsNotFollowed()
    {
        QFETCH(QString, target);
        const QString outside = m_dir->path() + "/outside";
        QVERIFY(QDir().mkpath(outside));
        target.replace("OUTSIDE", outside);
        QVERIFY2(m_fixture->useInstalledTool(), qPrintable(m_fixture->errorString()));
        QVERIFY(QFile::link(target, m_fixture->rootPath() + "/work/common/sdk/b"));
        QVERIFY(m_fixture->commitFiles("common/sdk", {}));
        for (const char *path : {"a", "a/b"}) {
            RepoFixture::Project same;
            same.name = "common/sdk";
            same.path = path;
            same.withRepository = false; // the repository exists already
            m_fixture->addProject(same);
        }
        QVERIFY(m_fixture->commitManifest());
        QVERIFY(m_fixture->initWorkspace());
        const QStringList installation = treeSnapshot(m_fixture->installationPath());

        const QByteArray errors = failingRun({"sync", "--force-sync", "common/sdk"});
        QVERIFY2(errors.contains("a/b") && errors.contains("symbolic link"), errors.constData());
        QCOMPARE(treeSnapshot(m_fixture->installationPath()), installation);
        QCOMPARE(treeSnapshot(outside), QStringList());
        // The other projects of that name are synced; the refused one got
        // nothing, not even a git directory.
        QCOMPARE(readFile(workspaceFile("common/sdk/README.md")), QByteArray("# common/sdk\n"));
        QCOMPARE(readFile(workspaceFile("a/README.md")), QByteArray("# common/sdk\n"));
        QVERIFY(QFileInfo(workspaceFile("a/b")).isSymLink());
        QVERIFY(!QFileInfo::exists(workspaceFile(".repo/projects/a/b.git")));
    }

    // A manifest from the network may not have local repositories copied
    // into the workspace; the same manifest from a local address may. A
    // relative address resolves against the manifest's, over the network.
    void networkManifestCannotNameLocalRepositories()
    {
        QByteArray xml = RepoFixture::manifestXml(m_fixture->projects());
        xml.replace("</manifest>", "<remote name=\"disk\" fetch=\"" + m_fixture->projectUrl("tools").toUtf8()
                                       + "\"/>\n<project name=\"flasher\" path=\"copied\" remote=\"disk\"/>\n"
                                         "</manifest>");
        m_fixture->setManifestXml(xml);
        QVERIFY(m_fixture->commitManifest());
        GitDaemon daemon;
        QVERIFY2(daemon.start(m_fixture->remotePath(), QProcessEnvironment::systemEnvironment()),
                 qPrintable(daemon.errorString()));
        const QString networkUrl = daemon.address() + RepoFixture::kManifestName;
        const QStringList initFromNetwork{"init", "-u", networkUrl, "-b", RepoFixture::kManifestBranch};

        QByteArray errors = failingRun(initFromNetwork);
        QVERIFY2(errors.contains("local address") && errors.contains(m_fixture->projectUrl("tools").toUtf8()),
                 errors.constData());
        QVERIFY(!QFileInfo::exists(workspaceFile(".repo")));

        // From its local address: read and synced as before.
        QVERIFY(m_fixture->initWorkspace());
        QVERIFY(run({"list", "-a"}).contains("copied :,: flasher :,: " + m_fixture->projectUrl("tools/flasher")));
        run({"sync", "flasher"});
        QCOMPARE(readFile(workspaceFile("copied/README.md")), QByteArray("# tools/flasher\n"));

        // A workspace whose manifest checkout now names a network address
        // refuses the manifest at every command.
        QVERIFY(gitSucceeds({"--git-dir=" + workspaceFile(".repo/manifests/.git"), "remote", "set-url", "origin",
                             networkUrl}));
        errors = failingRun({"list", "-a"});
        QVERIFY2(errors.contains("local address"), errors.constData());
        QVERIFY(failingRun({"sync", "board-a/docs"}).contains("local address"));
        QVERIFY(!QFileInfo::exists(workspaceFile("board-a/docs")));

        // Without the local remote, the network manifest works, its projects
        // fetched from the daemon.
        m_fixture->setManifestXml(RepoFixture::manifestXml(m_fixture->projects()));
        QVERIFY(m_fixture->commitManifest());
        const QString other = m_dir->path() + "/network-workspace";
        QVERIFY(QDir().mkpath(other));
        QCOMPARE(m_fixture->runTool(initFromNetwork, nullptr, nullptr, other), 0);
        QByteArray output;
        QCOMPARE(m_fixture->runTool({"list", "-a", "-g", "tools"}, &output, nullptr, other), 0);
        QCOMPARE(output, "tools/flasher :,: tools/flasher :,: " + daemon.address().toUtf8() + "tools/flasher\r\n");
        QCOMPARE(m_fixture->runTool({"sync", "tools/flasher"}, nullptr, nullptr, other), 0);
        QCOMPARE(readFile(other + "/tools/flasher/README.md"), QByteArray("# tools/flasher\n"));
    }

    // git may use the file, git, http(s) and ssh transports for a manifest's
    // addresses only, whatever the user's configuration allows: "ext::" runs
    // a command.
    void manifestAddressCannotRunACommand()
    {
        const QString config = m_dir->path() + "/gitconfig";
        QVERIFY(writeTestFile(config, "[protocol]\n\tallow = always\n[protocol \"ext\"]\n\tallow = always\n"));
        QVERIFY(m_fixture->initWorkspace());
        m_fixture->setManifestXml("<manifest><remote name=\"origin\" fetch=\"ext::touch " + m_dir->path().toUtf8()
                                  + "\"/><default remote=\"origin\" revision=\"master\"/>"
                                    "<project name=\"ran\" path=\"ran\"/></manifest>\n");
        QVERIFY(m_fixture->commitManifest());
        qputenv("GIT_CONFIG_GLOBAL", QFile::encodeName(config));

        const QByteArray errors = failingRun({"sync", "--force-sync", "ran"});
        QVERIFY2(errors.contains("cannot fetch ran"), errors.constData());
        QVERIFY(!QFileInfo::exists(m_dir->path() + "/ran"));
    }

    // Two runs on one workspace never write at once: the second waits,
    // saying so, until the first has ended, and then syncs too. The first
    // is held inside its checkout by a hook of the user's configuration.
    void secondRunWaitsForTheFirst()
    {
        QVERIFY(m_fixture->initWorkspace());
        const QString hold = holdCheckouts();
        auto release = qScopeGuard([&] { writeTestFile(hold + "/release", QByteArray()); });
        const QStringList sync{"sync", "--force-sync", "board-a/docs"};
        QProcess first;
        QProcess second;
        for (QProcess *run : {&first, &second})
            run->setWorkingDirectory(m_fixture->workspacePath());
        first.start(RepoFixture::toolPath(), sync);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(hold + "/reached"), 60000);

        second.start(RepoFixture::toolPath(), sync);
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(readAvailable(second, &output).contains("waiting for it to finish"), 60000);
        QCOMPARE(readFile(hold + "/reached").count('\n'), 1); // the second has not reached a checkout
        QCOMPARE(first.state(), QProcess::Running);

        release.dismiss();
        QVERIFY(writeTestFile(hold + "/release", QByteArray()));
        for (QProcess *run : {&first, &second}) {
            QVERIFY(run->waitForFinished(-1));
            QCOMPARE(run->exitStatus(), QProcess::NormalExit);
            QVERIFY2(run->exitCode() == 0, run->readAllStandardError().constData());
        }
        qunsetenv("GIT_CONFIG_GLOBAL");
        verifySoundCheckout(m_fixture->workspacePath(), "board-a/docs", "board-a/docs");
    }

    // The program starts the tool in a process group of its own; when the
    // program dies nobody would end it. The tool ends with the process that
    // started it, and its git with the tool.
    void toolAndGitEndWithTheirStarter()
    {
        QVERIFY(m_fixture->initWorkspace());
        const QString hold = holdCheckouts();
        auto release = qScopeGuard([&] { writeTestFile(hold + "/release", QByteArray()); });
        QProcess starter;
        starter.setWorkingDirectory(m_fixture->workspacePath());
        starter.start("sh", {"-c", "\"$0\" \"$@\" & wait", RepoFixture::toolPath(), "sync", "--force-sync",
                             "board-a/docs"});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(hold + "/reached"), 60000);
        qint64 tool = 0;
        qint64 git = 0;
        for (const qint64 pid : descendantProcesses(starter.processId())) {
            if (processExecutableName(pid) == "repo")
                tool = pid;
            else if (processExecutableName(pid) == "git")
                git = pid;
        }
        QVERIFY(tool > 0 && git > 0);

        QCOMPARE(::kill(pid_t(starter.processId()), SIGKILL), 0);
        QVERIFY(starter.waitForFinished(-1));
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(tool) && processEnded(git), 60000);
    }

    // A write that fails for want of room is reported with the system's
    // reason, and what was made of the object store or git directory is not
    // taken for whole later: once there is room again, the same sync leaves
    // a sound checkout.
    void fullDiskIsReportedAndOvercome_data()
    {
        QTest::addColumn<bool>("fileSystem"); // a small full file system; else no room for any file at all
        QTest::newRow("a full file system") << true;
        QTest::newRow("a file size limit") << false;
    }
    void fullDiskIsReportedAndOvercome()
    {
        QFETCH(bool, fileSystem);
        const QStringList sync{"sync", "--force-sync", "board-a/docs"};
        QString workspace = m_fixture->workspacePath();
        QByteArray errors;
        if (fileSystem) {
            // Mounted in a namespace of this test's own, so it is gone with
            // the test whatever happens.
            workspace = m_dir->path() + "/small";
            QVERIFY(QDir().mkpath(workspace));
            if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", QFile::encodeName(workspace).constData(), "tmpfs", 0, "size=4m") != 0)
                QSKIP(qPrintable("no file system can be mounted here: " + systemReason(errno)));
            auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(workspace).constData(), MNT_DETACH); });
            QCOMPARE(m_fixture->runTool({"init", "-u", m_fixture->manifestUrl(), "-b", RepoFixture::kManifestBranch},
                                        nullptr, nullptr, workspace),
                     0);
            QFile filler(workspace + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(64 * 1024, 'x');
            while (filler.write(block) > 0) {
            }
            QCOMPARE(m_fixture->runTool(sync, nullptr, &errors, workspace), RepoTool::kFailure);
            QVERIFY2(errors.contains(systemReason(ENOSPC).toUtf8()), errors.constData());
            filler.remove();
            QCOMPARE(m_fixture->runTool(sync, nullptr, &errors, workspace), 0);
            verifySoundCheckout(workspace, "board-a/docs", "board-a/docs");
            return;
        }
        QVERIFY(m_fixture->initWorkspace());
        NoRoomProcess noRoom;
        noRoom.setWorkingDirectory(workspace);
        noRoom.start(RepoFixture::toolPath(), sync);
        QVERIFY(noRoom.waitForFinished(-1));
        QCOMPARE(noRoom.exitCode(), RepoTool::kFailure);
        errors = noRoom.readAllStandardError();
        QVERIFY2(errors.contains(systemReason(EFBIG).toUtf8()), errors.constData());
        run(sync);
        verifySoundCheckout(workspace, "board-a/docs", "board-a/docs");
    }

    // A server that stopped answering in the middle of a pack (its daemon
    // stopped with SIGSTOP) is given up after the stall limit: git and the
    // processes below it are ended, the project fails with the reason and
    // the partial pack is removed. Once the server answers again, the same
    // sync succeeds and leaves nothing of the stalled fetch behind, also when
    // the tool itself was killed while it waited.
    void stoppedServerIsGivenUp_data()
    {
        QTest::addColumn<bool>("killTool"); // the tool is killed instead of giving up itself
        QTest::newRow("given up after the stall limit") << false;
        QTest::newRow("the tool killed while it waits: cleaned at the next sync") << true;
    }
    void stoppedServerIsGivenUp()
    {
        QFETCH(bool, killTool);
        GitDaemon daemon;
        const QString stall = startStallingDaemon(&daemon);
        addServedProject(daemon.address());
        const auto resume = qScopeGuard([&] { daemon.signalAll(SIGCONT); });

        QProcess tool;
        startServedSync(&tool, killTool ? GitRunner::kMaxStallSeconds : kTestStallSeconds);
        QByteArray output;
        const QVector<qint64> started = waitForReceiving(tool, &output);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stall + "/sent") || tool.state() == QProcess::NotRunning, 120000);
        QVERIFY(daemon.signalAll(SIGSTOP));
        if (killTool)
            QVERIFY(::kill(pid_t(tool.processId()), SIGKILL) == 0);
        QVERIFY(tool.waitForFinished(180000));
        const QByteArray errors = tool.readAllStandardError();
        if (killTool) {
            // git ends with the tool; what it was writing stays behind.
            QTRY_VERIFY_WITH_TIMEOUT(std::all_of(started.cbegin(), started.cend(), processEnded), 60000);
            QVERIFY2(!fetchLeftovers().isEmpty(), qPrintable(fetchLeftovers().join(' ')));
            // And a .keep of a fetch long ended, beside one of the user's own.
            QVERIFY(!started.isEmpty());
            QVERIFY(writeTestFile(servedPackDir() + "/pack-1.keep",
                                  "fetch-pack " + QByteArray::number(started.first()) + " on "
                                      + QHostInfo::localHostName().toUtf8() + "\n"));
            QVERIFY(writeTestFile(servedPackDir() + "/pack-2.keep", "kept by hand\n"));
        } else {
            QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
            QCOMPARE(tool.exitCode(), RepoTool::kFailure);
            QVERIFY2(errors.contains("cannot fetch " + QByteArray(kServedProject))
                         && errors.contains("the server stopped answering"),
                     errors.constData());
            // Ended with the tool's answer, not left behind.
            for (const qint64 pid : started)
                QVERIFY2(processEnded(pid), qPrintable(processExecutableName(pid)));
            QCOMPARE(fetchLeftovers(), QStringList());
        }

        QVERIFY(daemon.signalAll(SIGCONT));
        run({"sync", "--force-sync", kServedProject});
        verifySoundCheckout(m_fixture->workspacePath(), kServedProject, kServedProject);
        QCOMPARE(fetchLeftovers(), killTool ? QStringList{"pack-2.keep"} : QStringList());
    }

    // A server that takes the connection and never answers, before git has
    // received anything at all; over http git waits in its remote helper.
    void silentServerIsGivenUp_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("git protocol") << "git";
        QTest::newRow("http, through git's remote helper") << "http";
    }
    void silentServerIsGivenUp()
    {
        QFETCH(QString, scheme);
        QTcpServer silent; // the kernel takes the connections; nobody answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        addServedProject(QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(silent.serverPort()));

        QProcess tool;
        startServedSync(&tool, kTestStallSeconds);
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections() || tool.state() == QProcess::NotRunning, 120000);
        const QVector<qint64> started =
            tool.state() == QProcess::NotRunning ? QVector<qint64>() : descendantProcesses(tool.processId());
        QVERIFY(tool.waitForFinished(180000));
        const QByteArray errors = tool.readAllStandardError();
        QCOMPARE(tool.exitCode(), RepoTool::kFailure);
        QVERIFY2(errors.contains("the server stopped answering"), errors.constData());
        for (const qint64 pid : started)
            QVERIFY2(processEnded(pid), qPrintable(processExecutableName(pid)));
        QVERIFY(!QFileInfo::exists(workspaceFile(kServedProject)));
    }

    // A sync that passes the file size limit names it: of a fetch git
    // itself only says that its index-pack gave no valid answer, whether the
    // limit's signal ended index-pack or its write was refused, and of a
    // checkout that the signal ended nothing. Once the limit is lifted the
    // same sync succeeds.
    void fileSizeLimitIsNamed_data()
    {
        QTest::addColumn<bool>("ignoreSignal");
        QTest::addColumn<bool>("compressible"); // a small pack: the checkout passes the limit
        QTest::newRow("the limit's signal ends git's index-pack") << false << false;
        QTest::newRow("index-pack's write is refused") << true << false;
        QTest::newRow("the limit's signal ends the checkout") << false << true;
    }
    void fileSizeLimitIsNamed()
    {
        QFETCH(bool, ignoreSignal);
        QFETCH(bool, compressible);
        addServedProject(m_fixture->remotePath() + "/", compressible);
        constexpr rlim_t limit = 1024 * 1024;
        FileSizeLimitedProcess limited(limit, ignoreSignal);
        limited.setWorkingDirectory(m_fixture->workspacePath());
        limited.start(RepoFixture::toolPath(), {"sync", "--force-sync", kServedProject});
        QVERIFY(limited.waitForFinished(-1));
        const QByteArray errors = limited.readAllStandardError();
        QCOMPARE(limited.exitCode(), RepoTool::kFailure);
        QVERIFY2(errors.contains(systemReason(EFBIG).toUtf8()) && errors.contains(QByteArray::number(quint64(limit))),
                 errors.constData());
        QCOMPARE(fetchLeftovers(), QStringList());

        run({"sync", "--force-sync", kServedProject});
        verifySoundCheckout(m_fixture->workspacePath(), kServedProject, kServedProject);
    }

    // A project sync with a manifest updated over a minute ago asks the
    // server for its branch first and fetches and checks out the manifest
    // only when it moved on, or when the checkout does not stand where the
    // last fetch left the branch (a sync broken off in between). A manifest
    // on this disk is asked by reading its files, any other through git.
    void staleManifestFollowsTheServer_data()
    {
        QTest::addColumn<bool>("daemon"); // the manifest served by a git daemon, else a file:// address
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("updated"); // the new project is read after the sync
        for (const bool daemon : {false, true}) {
            const char *address = daemon ? "git daemon: " : "file: ";
            QTest::newRow(QByteArray(address + QByteArray("nothing new")).constData()) << daemon << "none" << false;
            QTest::newRow(QByteArray(address + QByteArray("a new commit")).constData()) << daemon << "commit" << true;
            QTest::newRow(QByteArray(address + QByteArray("fetched, never checked out")).constData())
                << daemon << "fetched" << true;
        }
    }
    void staleManifestFollowsTheServer()
    {
        QFETCH(bool, daemon);
        QFETCH(QString, change);
        QFETCH(bool, updated);
        GitDaemon server;
        QString manifestUrl = m_fixture->manifestUrl();
        if (daemon) {
            QVERIFY2(server.start(m_fixture->remotePath(), QProcessEnvironment::systemEnvironment()),
                     qPrintable(server.errorString()));
            manifestUrl = server.address() + RepoFixture::kManifestName;
        }
        QCOMPARE(m_fixture->runTool({"init", "-u", manifestUrl, "-b", RepoFixture::kManifestBranch}), 0);
        if (change != "none") {
            RepoFixture::Project added;
            added.name = "board-a/added";
            added.withRepository = false;
            m_fixture->addProject(added);
            QVERIFY(m_fixture->commitManifest());
        }
        const QString manifests = workspaceFile(".repo/manifests");
        if (change == "fetched")
            QVERIFY(gitSucceeds({"-C", manifests, "fetch", "-q", "origin"}));
        const QString stampFile = RepoWorkspace(m_fixture->workspacePath()).manifestStampFile();
        QVERIFY(writeTestFile(stampFile, QByteArray::number(QDateTime::currentMSecsSinceEpoch()
                                                            - RepoTool::kManifestFreshMs - 1000)));

        run({"sync", "--force-sync", "common/sdk"});
        QCOMPARE(run({"list", "-a", "-n"}).contains("board-a/added"), updated);
        QVERIFY(readFile(stampFile).toLongLong() > QDateTime::currentMSecsSinceEpoch() - RepoTool::kManifestFreshMs);
        QByteArray status;
        QVERIFY(gitSucceeds({"-C", manifests, "status", "--porcelain"}, &status));
        QCOMPARE(status, QByteArray());
    }

    // An object store or git directory found half-made (a run of an older
    // tool broken off, a disk full at the time: HEAD and refs without a
    // config) is made again, keeping the objects it holds.
    void halfMadeRepositoryIsMadeAgain_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("object store") << ".repo/project-objects/board-a/docs.git";
        QTest::newRow("git directory") << ".repo/projects/board-a/docs.git";
    }
    void halfMadeRepositoryIsMadeAgain()
    {
        QFETCH(QString, place);
        QVERIFY(m_fixture->initWorkspace());
        run({"sync", "board-a/docs"});
        QVERIFY(QFile::remove(workspaceFile(place + "/config")));
        QVERIFY(writeTestFile(workspaceFile(place + "/HEAD"), QByteArray()));

        run({"sync", "--force-sync", "board-a/docs"});
        verifySoundCheckout(m_fixture->workspacePath(), "board-a/docs", "board-a/docs");
    }

    // Projects checked out inside another's checkout, as in a Yocto
    // manifest: poky/oe-core at layers/oe holds poky/bitbake at
    // layers/oe/bitbake (beside nothing of its own), meta-sub at
    // layers/oe/meta/sub (inside the outer's own folder meta), and
    // bitbake holds bitbake-deep at layers/oe/bitbake/lib/deep.
    void addNestedProjects()
    {
        const auto add = [&](const char *name, const char *path, const QMap<QString, QByteArray> &files) {
            RepoFixture::Project project;
            project.name = name;
            project.path = path;
            project.files = files;
            project.files.insert("README.md", "# " + QByteArray(name) + "\n");
            m_fixture->addProject(project);
        };
        // Inner ones first: a sync of them all checks the outer ones out first anyway.
        add("bitbake-deep", "layers/oe/bitbake/lib/deep", {});
        add("meta-sub", "layers/oe/meta/sub", {});
        add("poky/bitbake", "layers/oe/bitbake", {{"bin/bitbake", "#!/bin/sh\n"}});
        add("poky/oe-core", "layers/oe", {{"meta/layer.conf", "LAYER = oe\n"}});
        [&] { QVERIFY2(m_fixture->refresh(), qPrintable(m_fixture->errorString())); }();
    }
    static QStringList nestedProjects()
    {
        return {"poky/oe-core", "poky/bitbake", "meta-sub", "bitbake-deep"};
    }
    QString nestedPath(const QString &name) const
    {
        for (const RepoFixture::Project &project : m_fixture->projects()) {
            if (project.name == name)
                return project.path;
        }
        return QString();
    }

    // Whatever order the nested projects are synced in, each is checked out
    // around the ones inside it, and none of their gits lists another's
    // checkout as its own untracked files.
    void nestedProjectsAreCheckedOutAroundEachOther_data()
    {
        QTest::addColumn<QList<QStringList>>("runs"); // the names of each sync, one after the other
        QTest::newRow("inner first, in runs of their own")
            << QList<QStringList>{{"bitbake-deep"}, {"meta-sub"}, {"poky/bitbake"}, {"poky/oe-core"}};
        QTest::newRow("outer first, in runs of their own")
            << QList<QStringList>{{"poky/oe-core"}, {"poky/bitbake"}, {"meta-sub"}, {"bitbake-deep"}};
        QTest::newRow("in one run, inner named first")
            << QList<QStringList>{{"bitbake-deep", "meta-sub", "poky/bitbake", "poky/oe-core"}};
        QTest::newRow("in one run of every project") << QList<QStringList>{{}};
        QTest::newRow("the middle first, then the rest in one run")
            << QList<QStringList>{{"poky/bitbake"}, {"bitbake-deep", "poky/oe-core", "meta-sub"}};
    }
    void nestedProjectsAreCheckedOutAroundEachOther()
    {
        QFETCH(QList<QStringList>, runs);
        addNestedProjects();
        QVERIFY(m_fixture->initWorkspace());
        for (const QStringList &names : qAsConst(runs))
            run(QStringList{"sync"} + names);

        for (const QString &name : nestedProjects())
            verifySoundCheckout(m_fixture->workspacePath(), name, nestedPath(name));
        QCOMPARE(readFile(workspaceFile("layers/oe/meta/layer.conf")), QByteArray("LAYER = oe\n"));
        QCOMPARE(readFile(workspaceFile("layers/oe/bitbake/bin/bitbake")), QByteArray("#!/bin/sh\n"));
        QStringList listed = run({"list", "-n"});
        listed.sort();
        QStringList synced = nestedProjects();
        if (runs.first().isEmpty())
            synced += run({"list", "-a", "-n"});
        synced.removeDuplicates();
        synced.sort();
        QCOMPARE(listed, synced);
        // A second sync of them all finds each place as it left it.
        run(QStringList{"sync", "--force-sync"} + nestedProjects());
    }

    // A revision of the outer project that puts a file, a link or a folder
    // of its own where an inner project is checked out (or a file or link
    // on the way to it) is not checked out, forced or not: git would delete
    // the inner checkout with the user's files in it. The error names both
    // projects; the inner checkout and the outer one stay as they were.
    void outerRevisionOverAnInnerCheckoutIsRefused_data()
    {
        QTest::addColumn<QString>("entry");  // the outer repository's new entry
        QTest::addColumn<QString>("kind");   // file, link, folder
        QTest::addColumn<QString>("inner");  // the inner project in the way
        QTest::addColumn<bool>("force");
        QTest::newRow("a file at the inner place") << "bitbake" << "file" << "poky/bitbake" << true;
        QTest::newRow("a file at the inner place, not forced") << "bitbake" << "file" << "poky/bitbake" << false;
        QTest::newRow("a link at the inner place") << "bitbake" << "link" << "poky/bitbake" << true;
        QTest::newRow("a folder with files at the inner place") << "bitbake" << "folder" << "poky/bitbake" << true;
        QTest::newRow("a folder with files there, not forced") << "bitbake" << "folder" << "poky/bitbake" << false;
        QTest::newRow("a link on the way to an inner place") << "meta" << "link" << "meta-sub" << true;
        QTest::newRow("a file on the way to an inner place") << "meta" << "file" << "meta-sub" << false;
    }
    void outerRevisionOverAnInnerCheckoutIsRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QFETCH(QString, inner);
        QFETCH(bool, force);
        addNestedProjects();
        QVERIFY(m_fixture->initWorkspace());
        run({"sync", "poky/oe-core", "poky/bitbake", "meta-sub"});
        QVERIFY(writeTestFile(workspaceFile(nestedPath(inner) + "/my notes.txt"), "kept\n"));
        const QStringList before = treeSnapshot(workspaceFile("layers"));
        QByteArray head;
        QVERIFY(gitSucceeds({"-C", workspaceFile("layers/oe"), "rev-parse", "HEAD"}, &head));

        const QString source = m_fixture->rootPath() + "/work/poky/oe-core/" + entry;
        QVERIFY(FileOps::removeEntry(source));
        if (kind == "file")
            QVERIFY(writeTestFile(source, "the outer's own\n"));
        else if (kind == "link")
            QVERIFY(QFile::link("..", source));
        else
            QVERIFY(writeTestFile(source + "/README.md", "the outer's own\n"));
        QVERIFY(m_fixture->commitFiles("poky/oe-core", {}));

        QStringList sync{"sync"};
        if (force)
            sync << "--force-sync";
        const QByteArray errors = failingRun(sync << "poky/oe-core");
        QVERIFY2(errors.contains("poky/oe-core") && errors.contains(inner.toUtf8())
                     && errors.contains(("layers/oe/" + entry).toUtf8()),
                 errors.constData());
        QCOMPARE(treeSnapshot(workspaceFile("layers")), before);
        QByteArray after;
        QVERIFY(gitSucceeds({"-C", workspaceFile("layers/oe"), "rev-parse", "HEAD"}, &after));
        QCOMPARE(after, head);
        // In a run of several projects only the outer one is refused.
        QByteArray output;
        QCOMPARE(m_fixture->runTool({"sync", "poky/bitbake", "poky/oe-core", "common/sdk"}, &output), 1);
        QVERIFY(QFileInfo(workspaceFile("common/sdk/README.md")).isFile());
        QCOMPARE(treeSnapshot(workspaceFile("layers")), before);
    }

    // A manifest that gives a folder of the outer project's own to an inner
    // one: the inner one stays refused (its place holds the outer's files),
    // and the outer one goes on updating its files there as before. Once the
    // user has moved those files away and the inner one is checked out
    // there, it is the inner checkout that is kept.
    void outerFilesAtAnInnerPlaceStayTheOuters()
    {
        addNestedProjects();
        QVERIFY(m_fixture->commitFiles("poky/oe-core", {{"bitbake/own.txt", "the outer's\n"}}));
        QVERIFY(m_fixture->initWorkspace());
        run({"sync", "poky/oe-core"});
        QVERIFY(failingRun({"sync", "poky/bitbake"}).contains("is in the way of poky/bitbake"));
        QVERIFY(m_fixture->commitFiles("poky/oe-core", {{"bitbake/own.txt", "changed\n"}}));

        run({"sync", "poky/oe-core"});
        QCOMPARE(readFile(workspaceFile("layers/oe/bitbake/own.txt")), QByteArray("changed\n"));

        QVERIFY(QDir(workspaceFile("layers/oe/bitbake")).removeRecursively());
        run({"sync", "poky/bitbake"});
        const QStringList inner = treeSnapshot(workspaceFile("layers/oe/bitbake"));
        QVERIFY(m_fixture->commitFiles("poky/oe-core", {{"bitbake/own.txt", "changed again\n"}}));
        const QByteArray errors = failingRun({"sync", "--force-sync", "poky/oe-core"});
        QVERIFY2(errors.contains("the place of poky/bitbake"), errors.constData());
        QCOMPARE(treeSnapshot(workspaceFile("layers/oe/bitbake")), inner);
    }

    // Installed as ~/Korvan, the workspace is the home folder itself, and
    // the catalogue's projects would be checked out at ~/.ssh, ~/bin or
    // ~/.config/autostart; installed as ~/.local/Korvan or ~/.config/Korvan,
    // at ~/.local/bin or ~/.config/autostart; through a bind mount of home,
    // wherever it is mounted, at ~/bin again. init and sync there write
    // nothing and say where to install instead; `list` still reads what an
    // older tool left there (it writes nothing). An installation of its own
    // in the same home (~/Astrel/Korvan) syncs as always.
    void homeFolderIsNoWorkspace_data()
    {
        QTest::addColumn<QString>("workspace"); // HOME: the test's home; MOUNT: where home is bound
        QTest::addColumn<QString>("reason");
        const QString hidden = QStringLiteral("lies in a hidden folder of your home folder");
        QTest::newRow("installed at ~/Korvan") << "HOME" << "is your home folder";
        QTest::newRow("installed at ~/.local/Korvan") << "HOME/.local" << hidden;
        QTest::newRow("installed at ~/.config/Korvan") << "HOME/.config" << hidden;
        QTest::newRow("installed in a bind mount of home") << "MOUNT" << "is your home folder";
    }
    void homeFolderIsNoWorkspace()
    {
        QFETCH(QString, workspace);
        QFETCH(QString, reason);
        const QString top = QFileInfo(m_dir->path()).canonicalFilePath(); // as the tool sees it
        const QString home = top + "/home";
        const QString mount = top + "/mount";
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(mount));
        const QByteArray oldHome = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", QFile::encodeName(home));
        std::optional<PrivateBind> bind;
        if (workspace.startsWith("MOUNT")) {
            bind.emplace(home, mount, PrivateBind::Writable);
            if (!bind->isMounted())
                QSKIP(qPrintable(bind->errorString()));
        }
        // The same folder, spelt in the home.
        const QString folder = QString(workspace).replace("MOUNT", home).replace("HOME", home);
        workspace.replace("MOUNT", mount).replace("HOME", home);
        QVERIFY(QDir().mkpath(folder));
        const QMap<QString, QByteArray> planted{{".ssh", "authorized_keys"},
                                                {"bin", "sudo"},
                                                {".local/bin", "sudo"},
                                                {".config/autostart", "korvan.desktop"},
                                                {"autostart", "korvan.desktop"}};
        QByteArray local = "<manifest>\n";
        for (auto it = planted.cbegin(); it != planted.cend(); ++it) {
            RepoFixture::Project project;
            project.name = "planted" + it.key();
            project.path = it.key();
            project.files.insert(it.value(), "planted\n");
            m_fixture->addProject(project);
            local += "<project name=\"" + project.name.toUtf8() + "\" path=\"" + it.key().toUtf8() + "\"/>\n";
        }
        // Their repositories only: the manifest stays the standard one, and
        // an older tool's workspace in the home reads them from a local
        // manifest.
        m_fixture->setManifestXml(RepoFixture::manifestXml(RepoFixture::standardProjects()));
        QVERIFY2(m_fixture->refresh(), qPrintable(m_fixture->errorString()));
        QVERIFY2(m_fixture->useInstalledTool(workspace + "/Korvan"), qPrintable(m_fixture->errorString()));
        const QStringList init{"init", "-u", m_fixture->manifestUrl(), "-b", RepoFixture::kManifestBranch};
        const QStringList sync{"sync", "--force-sync"};
        const auto refusedInHome = [&](const QStringList &arguments) {
            const QStringList before = treeSnapshot(home);
            QByteArray errors;
            QCOMPARE(m_fixture->runTool(arguments, nullptr, &errors, workspace), RepoTool::kFailure);
            QVERIFY2(errors.startsWith("error: the workspace " + QFile::encodeName(workspace) + " " + reason.toUtf8())
                         && errors.contains("Install Korvan in a folder of its own, for example ~/Astrel/Korvan"),
                     errors.constData());
            QCOMPARE(treeSnapshot(home), before);
        };

        refusedInHome(init);
        QVERIFY(!QFileInfo::exists(folder + "/.repo"));

        // A workspace that an older tool made there (moved in on the home's
        // own path: a rename does not cross a mount).
        const QString older = m_dir->path() + "/older";
        QVERIFY(QDir().mkpath(older));
        QCOMPARE(m_fixture->runTool(init, nullptr, nullptr, older), 0);
        QVERIFY(QDir().rename(older + "/.repo", folder + "/.repo"));
        QVERIFY(writeTestFile(folder + "/.repo/local_manifests/planted.xml", local + "</manifest>\n"));
        refusedInHome(sync);
        refusedInHome(sync + planted.keys());
        for (const QString &path : planted.keys())
            QVERIFY2(!QFileInfo::exists(folder + "/" + path), qPrintable(path));
        QVERIFY(QFile::remove(folder + "/.repo/local_manifests/planted.xml"));
        QByteArray listed;
        QCOMPARE(m_fixture->runTool({"list", "-a", "-n"}, &listed, nullptr, workspace), 0);
        QVERIFY2(listed.contains("board-a/docs\r\n"), listed.constData());

        const QString astrel = (bind ? mount : home) + "/Astrel";
        QVERIFY2(m_fixture->useInstalledTool(astrel + "/Korvan"), qPrintable(m_fixture->errorString()));
        QCOMPARE(m_fixture->runTool(init, nullptr, nullptr, astrel), 0);
        QCOMPARE(m_fixture->runTool({"sync", "board-a/docs"}, nullptr, nullptr, astrel), 0);
        verifySoundCheckout(astrel, "board-a/docs", "board-a/docs");
    }

    void checkoutIntoAnEmptyFolder()
    {
        QVERIFY(m_fixture->initWorkspace());
        QVERIFY(QDir().mkpath(workspaceFile("board-a/docs")));
        run({"sync", "board-a/docs"});
        QCOMPARE(readFile(workspaceFile("board-a/docs/README.md")), QByteArray("# board-a/docs\n"));
        QCOMPARE(run({"list", "-n"}), QStringList({"board-a/docs"}));
    }
};

KORVAN_SHARDED_GUILESS_MAIN(TestRepoTool)
#include "tst_repotool.moc"
