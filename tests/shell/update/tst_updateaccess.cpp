// An installation that this user cannot update: another user's, one on a
// disk without Linux permissions (through a library that keeps modes fixed,
// and as root on a real exFAT), one whose temp/ is a link. The dialog says
// why in the user's language when it opens, shows a newer version without
// offering it, and says it again when "更新" is pressed after the
// installation changed; never the package's format error, and no package is
// asked for. Runs as root and, registered UNPRIVILEGED, as nobody; the
// library that keeps modes fixed (korvan_fixedmodes) is preloaded in both.

#include "standinprocess.h"
#include "unusualplaces.h"
#include "updateinstallation.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Setup {
    OtherUsersTemp,         // temp/ belongs to another user
    OtherUsersInstallation, // the installation folder does, and has no temp/ yet
    LinkedTemp,             // temp/ is a link to a private folder
    FixedModes,             // the installation lies where modes cannot change (exFAT)
};

constexpr uid_t kOtherUser = 65533;
const QString kNotes = QStringLiteral("新版本说明");

} // namespace

Q_DECLARE_METATYPE(Setup)

// QVERIFY for a helper that returns a skip reason: a failure is recorded and
// the helper returns; its caller sees QTest::currentTestFailed().
#define QVERIFY_RETURN(statement)                                                                              \
    do {                                                                                                       \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__))                 \
            return QString();                                                                                  \
    } while (false)

class TestUpdateAccess : public QObject
{
    Q_OBJECT

    // Makes the installation one that cannot be updated. Returns why not
    // where this user cannot make it so (the caller skips), else empty.
    QString breakInstallation(Setup setup, UpdateInstallation &inst)
    {
        switch (setup) {
        case Setup::OtherUsersTemp:
            if (::geteuid() != 0)
                return QStringLiteral("only root can hand temp/ to another user; the run as root covers it");
            QVERIFY_RETURN(::chown(QFile::encodeName(inst.temp).constData(), kOtherUser, kOtherUser) == 0);
            break;
        case Setup::OtherUsersInstallation: {
            if (::geteuid() == 0)
                return QStringLiteral("root may write into any installation; the unprivileged run covers it");
            const QString foreign = foreignFolder();
            if (foreign.isEmpty())
                return QStringLiteral("no folder of another user, without temp/, at hand");
            setInstallationPaths(foreign);
            break;
        }
        case Setup::LinkedTemp: {
            const QString elsewhere = inst.root.filePath(QStringLiteral("elsewhere"));
            QVERIFY_RETURN(QDir(inst.temp).removeRecursively());
            QVERIFY_RETURN(QDir().mkpath(elsewhere));
            QVERIFY_RETURN(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY_RETURN(QFile::link(elsewhere, inst.temp));
            break;
        }
        case Setup::FixedModes:
            if (!qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("fixedmodes")))
                return QStringLiteral("the library that keeps modes fixed is not preloaded (see the test's CMake)");
            // As exFAT shows a folder: open to all, whatever is asked.
            QVERIFY_RETURN(QFile::setPermissions(inst.temp, QFile::Permissions(0x7777)));
            qputenv("KORVAN_FIXEDMODES_ROOT", QFile::encodeName(inst.dir));
            break;
        }
        return QString();
    }

    static void rows()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("temp/ of another user") << Setup::OtherUsersTemp << UpdateText::kOtherUsersInstallation;
        QTest::newRow("temp/ is a link") << Setup::LinkedTemp << UpdateText::kUnusableTemp;
        QTest::newRow("a disk without Linux permissions") << Setup::FixedModes << UpdateText::kNoPermissions;
    }

private slots:
    void cleanup() { qunsetenv("KORVAN_FIXEDMODES_ROOT"); }

    // The same on a real exFAT file system (as root): the test runs itself
    // again inside a mount namespace of its own (unshare), where an exFAT
    // image is mounted through a loop device, and opens the dialog on an
    // installation there.
    void exfatInstallation()
    {
        const QByteArray mount = qgetenv("KORVAN_TEST_EXFAT_MOUNT");
        if (!mount.isEmpty()) {
            const QString dir = QFile::decodeName(mount) + QStringLiteral("/Korvan 安装");
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(writeTestFile(dir + QStringLiteral("/deploy.ini"),
                                  "[Deployment]\nUpdateServer=127.0.0.1\nUpdatePort="
                                      + QByteArray::number(closedPort()) + '\n'));
            initAppEnvironment(dir);
            QWidget mainWindow;
            auto *dialog = new QtUpdateDialog(&mainWindow);
            QCOMPARE(dialog->notesView()->toPlainText(), UpdateText::kNoPermissions);
            return;
        }
        if (const QString why = exfatUnavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir root;
        const QString image = root.filePath(QStringLiteral("exfat.img"));
        const QString mountPoint = root.filePath(QStringLiteral("mnt"));
        QVERIFY(QDir().mkpath(mountPoint));
        QString why;
        QVERIFY2(makeExfatImage(image, &why), qPrintable(why));

        QProcess inside;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVAN_TEST_EXFAT_MOUNT"), mountPoint);
        env.remove(QStringLiteral("LD_PRELOAD"));
        inside.setProcessEnvironment(env);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        inside.start(QStringLiteral("unshare"),
                     {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                      QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("dev=$(losetup -f --show \"$1\") || { echo 'no loop device'; exit 77; }\n"
                                     "trap 'umount \"$2\" 2>/dev/null; losetup -d \"$dev\" 2>/dev/null' EXIT\n"
                                     "mount.exfat-fuse \"$dev\" \"$2\" >/dev/null 2>&1 || "
                                     "{ echo 'exFAT cannot be mounted'; exit 77; }\n"
                                     "\"$3\" exfatInstallation\n"),
                      QStringLiteral("sh"), image, mountPoint, QCoreApplication::applicationFilePath()});
        QVERIFY(inside.waitForFinished(120000));
        const QByteArray output = inside.readAll();
        if (inside.exitCode() == 77 || output.contains("unshare failed"))
            QSKIP(qPrintable(QStringLiteral("no exFAT file system to be had here: ") + QString::fromUtf8(output)));
        QVERIFY2(inside.exitStatus() == QProcess::NormalExit && inside.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestUpdateAccess::exfatInstallation()"), output.constData());
    }

    void toldWhenTheDialogOpens_data()
    {
        rows();
        QTest::newRow("an installation of another user")
            << Setup::OtherUsersInstallation << UpdateText::kOtherUsersInstallation;
    }
    void toldWhenTheDialogOpens()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, reason);
        StandinProcess server({"--version", "1.0.2.7", "--notes", kNotes});
        QVERIFY2(server.start(), qPrintable(server.error()));
        UpdateInstallation inst;
        QVERIFY(inst.prepare(server.port(), QByteArray()));
        const QString skip = breakInstallation(setup, inst);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        if (QTest::currentTestFailed())
            return;

        QWidget mainWindow;
        QPointer<QtUpdateDialog> dialog = new QtUpdateDialog(&mainWindow);
        QSignalSpy replies(managerOf(dialog), &QNetworkAccessManager::finished);
        // At once, before the server has been asked.
        QCOMPARE(dialog->notesView()->toPlainText(), reason);
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, 30000);

        // The newer version is shown, with why it cannot be installed here.
        QCOMPARE(dialog->statusLabel()->text(), QStringLiteral("检测到新版本: V1.0.2.7"));
        QCOMPARE(dialog->notesView()->toPlainText(), kNotes + QLatin1Char('\n') + reason);
        QVERIFY(!dialog->updateButton()->isEnabled());
        QCOMPARE(readTestFile(server.requestLog()), QByteArray("GET /cv/Korvan\t\n"));
        delete dialog;
    }

    void toldWhenUpdateIsPressed_data() { rows(); }
    void toldWhenUpdateIsPressed()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, reason);
        StandinProcess server({"--version", "1.0.2.7", "--notes", kNotes});
        QVERIFY2(server.start(), qPrintable(server.error()));
        UpdateInstallation inst;
        QVERIFY(inst.prepare(server.port(), QByteArray()));

        QWidget mainWindow;
        QPointer<QtUpdateDialog> dialog = new QtUpdateDialog(&mainWindow);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->updateButton()->isEnabled(), 30000);
        const QString skip = breakInstallation(setup, inst);
        if (!skip.isEmpty()) {
            delete dialog;
            QSKIP(qPrintable(skip));
        }
        if (QTest::currentTestFailed())
            return;
        dialog->updateButton()->click();

        const QString notes = dialog->notesView()->toPlainText();
        QVERIFY2(notes.endsWith(QLatin1Char('\n') + reason), qPrintable(notes));
        QVERIFY2(!notes.contains(UpdateText::kFormatError), qPrintable(notes));
        QVERIFY(!dialog->updateButton()->isEnabled());
        QVERIFY(dialog->progressBar()->isHidden());
        // No package was asked for, and none is on its way.
        QCoreApplication::processEvents();
        QCOMPARE(readTestFile(server.requestLog()), QByteArray("GET /cv/Korvan\t\n"));
        delete dialog;
    }
};

QTEST_MAIN(TestUpdateAccess)
#include "tst_updateaccess.moc"
