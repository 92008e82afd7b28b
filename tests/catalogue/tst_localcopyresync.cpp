// A local copy cleared, then downloaded again as the download window asks
// for it (the runner's sync of the project with the real repository tool,
// on git fixtures), with what a checkout may hold besides the project's own
// files. The workspace's projects:
//
//   core      at layers/core           the project cleared
//   bitbake   at layers/core/bitbake   another project, nested inside it
//   lib       at lib                   what the user adds as a submodule
#include "appglobals.h"
#include "localcopy.h"
#include "qtrepocmd.h"
#include "qttreewidgetitem.h"
#include "repofixture.h"
#include "treesnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr char kOuterName[] = "core";
constexpr char kOuterPath[] = "layers/core";
constexpr char kInnerName[] = "bitbake";
constexpr char kInnerPath[] = "layers/core/bitbake";
constexpr char kSubmoduleSource[] = "lib";

bool gone(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

} // namespace

class TestLocalCopyResync : public QObject
{
    Q_OBJECT
private:
    // A sync fetches and checks out from local repositories; generous for a loaded machine.
    static constexpr int kWaitMs = 120000;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RepoFixture> m_fixture;

    QString workspace(const QString &relative) const { return m_fixture->workspacePath() + QLatin1Char('/') + relative; }

    // git without the machine's configuration; output is standard output.
    static bool git(const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QProcess::nullDevice());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("git"), arguments, QIODevice::ReadOnly);
        if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
            return false;
        if (output)
            *output = process.readAllStandardOutput();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning() << "git" << arguments << process.readAllStandardError();
            return false;
        }
        return true;
    }
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }

    // The download of one project, as the download window asks the runner
    // for it; fails the test with the tool's output unless it succeeded.
    void download(const QString &name)
    {
        QtRepoCmd runner;
        runner.setPauseBeforeStart(0);
        QString log;
        int state = RepoResultOutput;
        connect(&runner, &QtRepoCmd::signalDownloadResult, &runner, [&](const QString &text, int result) {
            log += text;
            if (result != RepoResultOutput)
                state = result;
        });
        runner.downloadGroup(name);
        QTRY_VERIFY_WITH_TIMEOUT(state != RepoResultOutput, kWaitMs);
        QVERIFY2(state == RepoResultSuccess, qPrintable(log));
    }

    // The checkout is the project's and nothing in it is untracked or changed.
    static void verifyCleanCheckout(const QString &checkout, const QByteArray &readme)
    {
        QFile file(checkout + QStringLiteral("/README.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), readme);
        QByteArray status;
        QVERIFY(git({QStringLiteral("-C"), checkout, QStringLiteral("status"), QStringLiteral("--porcelain")}, &status));
        QCOMPARE(status, QByteArray());
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_fixture = std::make_unique<RepoFixture>(m_dir->path());
        const auto add = [this](const char *name, const char *path) {
            RepoFixture::Project project;
            project.name = QLatin1String(name);
            project.path = QLatin1String(path);
            project.groups = QStringList{QStringLiteral("board")};
            project.files = {{QStringLiteral("README.md"), "# " + QByteArray(name) + "\n"},
                             {QStringLiteral("src/main.c"), "int main() { return 0; }\n"}};
            m_fixture->addProject(project);
        };
        add(kOuterName, kOuterPath);
        add(kInnerName, kInnerPath);
        add(kSubmoduleSource, kSubmoduleSource);
        QVERIFY2(m_fixture->build(), qPrintable(m_fixture->errorString()));
        // The runner starts the tool installed beside the program, in its parent.
        QVERIFY(m_fixture->installTool());
        setInstallationPaths(m_fixture->installationPath());
        QVERIFY(m_fixture->initWorkspace());
    }
    void cleanup()
    {
        m_fixture.reset();
        m_dir.reset();
    }

    void clearThenDownloadAgain_data()
    {
        QTest::addColumn<bool>("userRepository"); // at layers/core/work/own
        QTest::addColumn<bool>("submodule");      // lib at layers/core/third/lib
        QTest::addColumn<bool>("nested");         // bitbake checked out inside
        QTest::newRow("a repository of the user's inside") << true << false << false;
        QTest::newRow("a submodule inside") << false << true << false;
        QTest::newRow("another project's checkout nested inside") << false << false << true;
        QTest::newRow("a nested checkout and a repository of the user's beside it") << true << false << true;
    }
    void clearThenDownloadAgain()
    {
        QFETCH(bool, userRepository);
        QFETCH(bool, submodule);
        QFETCH(bool, nested);
        const QString outer = workspace(QLatin1String(kOuterPath));
        const QString inner = workspace(QLatin1String(kInnerPath));
        download(QLatin1String(kOuterName));
        if (QTest::currentTestFailed())
            return;
        QByteArray innerHead;
        if (nested) {
            download(QLatin1String(kInnerName));
            if (QTest::currentTestFailed())
                return;
            writeFile(inner + QStringLiteral("/notes of mine.txt"), "kept\n");
            QVERIFY(git({QStringLiteral("-C"), inner, QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, &innerHead));
        }
        if (userRepository) {
            QVERIFY(git({QStringLiteral("init"), QStringLiteral("-q"), outer + QStringLiteral("/work/own")}));
            writeFile(outer + QStringLiteral("/work/own/notes.txt"), "mine\n");
        }
        if (submodule) {
            QVERIFY(git({QStringLiteral("-C"), outer, QStringLiteral("-c"), QStringLiteral("protocol.file.allow=always"),
                         QStringLiteral("submodule"), QStringLiteral("add"), QStringLiteral("-q"),
                         m_fixture->repositoryPath(QLatin1String(kSubmoduleSource)), QStringLiteral("third/lib")}));
            QVERIFY(QFileInfo(outer + QStringLiteral("/third/lib/.git")).isFile());
        }
        const QStringList innerBefore = nested ? treeSnapshot(inner) : QStringList();
        QtTreeWidgetItem row(1, QLatin1String(kOuterPath), QLatin1String(kOuterName), QString(), false);
        row.synced = true;
        QVERIFY(row.isDownloaded());

        const LocalCopy copy(g_parentDirPath, QLatin1String(kOuterPath), QLatin1String(kOuterName));
        QVERIFY(copy.clear());
        QVERIFY(gone(copy.objectStore()));
        QVERIFY(gone(copy.metadata()));
        QVERIFY(gone(outer + QStringLiteral("/README.md")));
        QVERIFY(gone(outer + QStringLiteral("/.git")));
        QVERIFY(gone(outer + QStringLiteral("/work")));
        QVERIFY(gone(outer + QStringLiteral("/third")));
        if (nested) {
            QCOMPARE(treeSnapshot(inner), innerBefore);
        } else {
            QVERIFY(gone(outer));
            // Still synced, but without its checkout no longer downloaded.
            QVERIFY(row.synced);
            QVERIFY(!row.isDownloaded());
        }

        download(QLatin1String(kOuterName));
        if (QTest::currentTestFailed())
            return;
        verifyCleanCheckout(outer, "# core\n");
        if (nested) {
            // Checked out around it: the nested checkout is whole and still its project's.
            QCOMPARE(treeSnapshot(inner), innerBefore);
            QByteArray head;
            QVERIFY(git({QStringLiteral("-C"), inner, QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, &head));
            QCOMPARE(head, innerHead);
            QByteArray status;
            QVERIFY(git({QStringLiteral("-C"), inner, QStringLiteral("status"), QStringLiteral("--porcelain")}, &status));
            QCOMPARE(status, QByteArray("?? \"notes of mine.txt\"\n"));
            QByteArray listed;
            QCOMPARE(m_fixture->runTool({QStringLiteral("list"), QStringLiteral("-n")}, &listed), 0);
            QCOMPARE(listed, QByteArray("core\r\nbitbake\r\n"));
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalCopyResync)
#include "tst_localcopyresync.moc"
