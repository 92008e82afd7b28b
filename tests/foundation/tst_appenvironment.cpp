/*
 * Drives initAppEnvironment against a fresh QTemporaryDir in each test and checks what it leaves
 * behind. That covers the config.ini path and contents, the g_ switches and highlight colour read
 * from its [Setting] group, the application style sheet, a private temp/ folder and the deploy.ini
 * values. The g_ globals persist between tests, so several tests first preset them to non-default
 * values, which shows whether the call overwrote them. Debug output is caught by a DebugLines
 * object for as long as it lives and matched by prefix. QTEST_MAIN provides the QApplication whose
 * style sheet is read.
 */
#include "appenvironment.h"
#include "debuglines.h"
#include "deployment.h"
#include "platform.h"
#include "waitwithevents.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

class TestAppEnvironment : public QObject
{
    Q_OBJECT
private:
    // A failing QVERIFY returns only from this helper; the calling test goes on, already marked as
    // failed.
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // A missing or unreadable file reads as an empty array, the same as an empty file.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void configFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("filled");       // first-start keys written
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("updateManifest");
        QTest::addColumn<bool>("giteeOnly");
        QTest::addColumn<bool>("quitApp");

        // AutoLogin is expected as readSetting returns it with the default false, the other three
        // as globals; a missing or empty file gets the first-start keys, with AutoLogin written as
        // true.
        QTest::newRow("no file is created with the first-start keys")
            << false << QByteArray() << true << true << true << false << false;
        QTest::newRow("empty file is filled like a missing one")
            << true << QByteArray() << true << true << true << false << false;
        // QSettings files keys above any section under its general group, so [Setting] is still
        // absent, the file is filled, and QuitApp stays false.
        QTest::newRow("keys outside any section count as no section")
            << true << QByteArray("QuitApp=true\n") << true << true << true << false << false;
        // A file with some section but no [Setting] is not rewritten; AutoLogin falls back to the
        // false passed to readSetting, while UpdateManifest keeps its default true.
        QTest::newRow("another section only is left alone, defaults apply")
            << true << QByteArray("[Other]\nx=1\n") << false << false << true << false << false;
        // 0 and FALSE read as false, yes and 1 as true.
        QTest::newRow("booleans as written by hand")
            << true << QByteArray("[Setting]\nAutoLogin=0\nUpdateManifest=FALSE\nGiteeOnly=yes\nQuitApp=1\n")
            << false << false << false << true << true;
        QTest::newRow("empty value is false")
            << true << QByteArray("[Setting]\nUpdateManifest=\n") << false << false << false << false << false;
    }

    void configFile()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(bool, filled);
        QFETCH(bool, autoLogin);
        QFETCH(bool, updateManifest);
        QFETCH(bool, giteeOnly);
        QFETCH(bool, quitApp);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ini = dir.filePath(QStringLiteral("config.ini"));
        if (exists)
            writeFile(ini, content);

        initAppEnvironment(dir.path());

        QCOMPARE(g_configFile, ini);
        QSettings settings(ini, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        // The first start writes the four listed keys and none of the three checked below, which
        // keep their defaults.
        if (filled) {
            for (const char *key : {"Setting/AutoLogin", "Setting/UpdateManifest", "Setting/GiteeOnly", "Setting/SystemWebView"})
                QVERIFY2(keys.contains(QLatin1String(key)), key);
            QVERIFY(!keys.contains(QStringLiteral("Setting/QuitApp")));
            QVERIFY(!keys.contains(QStringLiteral("Setting/CustomGitUrl")));
            QVERIFY(!keys.contains(QStringLiteral("Setting/HightColor")));
            QCOMPARE(settings.value(QStringLiteral("Setting/AutoLogin")).toString(), QStringLiteral("true"));
            QCOMPARE(settings.value(QStringLiteral("Setting/GiteeOnly")).toString(), QStringLiteral("false"));
        } else {
            // A file that already has content is left byte for byte as it was.
            QCOMPARE(readFile(ini), content);
        }
        // AutoLogin has no global; it is read through readSetting when needed.
        QCOMPARE(readSetting(QLatin1String(kSettingGroup), QLatin1String(kKeyAutoLogin), false).toBool(), autoLogin);
        QCOMPARE(g_updateManifest, updateManifest);
        QCOMPARE(g_giteeOnly, giteeOnly);
        QCOMPARE(g_quitApp, quitApp);
        // No row sets these keys, so they must hold their defaults.
        QCOMPARE(g_systemWebView, false);
        QCOMPARE(g_customGitUrl, false);
        QCOMPARE(g_highlightColor, QLatin1String(kDefaultHighlightColor));
        // initAppEnvironment creates temp/ beside config.ini in every row.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("temp"))).isDir());
    }

    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        initAppEnvironment(dir.path());
        // writeSetting stores into g_configFile, so readSetting sees the values at once, and a
        // missing key falls back to the given 42.
        writeSetting(QStringLiteral("Setting"), QStringLiteral("QuitApp"), true);
        writeSetting(QStringLiteral("Setting"), QStringLiteral("SuperAdminName"), QStringLiteral("管理员"));
        QCOMPARE(readSetting(QStringLiteral("Setting"), QStringLiteral("QuitApp"), false).toBool(), true);
        QCOMPARE(readSetting(QStringLiteral("Setting"), QStringLiteral("SuperAdminName"), QString()).toString(),
                 QStringLiteral("管理员"));
        QCOMPARE(readSetting(QStringLiteral("Setting"), QStringLiteral("Missing"), 42).toInt(), 42);

        // A restart reads what was written, and the file is not re-initialised.
        g_quitApp = false;
        initAppEnvironment(dir.path());
        // True again only because the second start read QuitApp back from the file; clearing the
        // global first rules out a stale value.
        QCOMPARE(g_quitApp, true);
        QCOMPARE(readSetting(QStringLiteral("Setting"), QStringLiteral("SuperAdminName"), QString()).toString(),
                 QStringLiteral("管理员"));
    }

    void directoryGlobals()
    {
        QTemporaryDir root;
        // A folder name with a blank and CJK characters checks that the globals keep such names as
        // given.
        const QString install = root.filePath(QStringLiteral("ws dir/安装/app"));
        QVERIFY(QDir().mkpath(install));
        initAppEnvironment(install + QStringLiteral("/"));
        // The app folder keeps the trailing slash it was given, and the parent is the folder above
        // it, also ending in a slash.
        QCOMPARE(g_appDirPath, install + QStringLiteral("/"));
        QCOMPARE(g_parentDirPath, root.filePath(QStringLiteral("ws dir/安装/")));
    }

    void workspaceRoot_data()
    {
        QTest::addColumn<QString>("appDir");
        QTest::addColumn<QString>("root");
        // The root is the parent of the app folder with a trailing slash; a trailing slash on the
        // input is no extra level, and '/' maps to itself.
        QTest::newRow("nested") << "/a/b" << "/a/";
        QTest::newRow("trailing slash") << "/a/b/" << "/a/";
        QTest::newRow("one level") << "/a" << "/";
        QTest::newRow("file-system root stays root") << "/" << "/";
    }
    void workspaceRoot()
    {
        QFETCH(QString, appDir);
        QFETCH(QString, root);
        QCOMPARE(workspaceRootOf(appDir), root);
    }

    void highlightColour_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("inSheet");
        // Only '#' followed by six hex digits, in either case, is accepted; a name, the
        // three-digit form or a value carrying style-sheet syntax is replaced by
        // kDefaultHighlightColor.
        QTest::newRow("red") << "#ff0000" << "#ff0000";
        QTest::newRow("upper-case hex") << "#00AAFF" << "#00AAFF";
        QTest::newRow("named colour falls back") << "red" << kDefaultHighlightColor;
        QTest::newRow("injection falls back") << "#fff; } QWidget { color: red" << kDefaultHighlightColor;
        QTest::newRow("short form falls back") << "#f00" << kDefaultHighlightColor;
    }
    void highlightColour()
    {
        QFETCH(QString, value);
        QFETCH(QString, inSheet);
        QTemporaryDir dir;
        // Quoted so that QSettings hands the whole value, punctuation included, to the colour
        // check as one string.
        writeFile(dir.filePath(QStringLiteral("config.ini")),
                  "[Setting]\nHightColor=\"" + value.toUtf8() + "\"\n");
        {
            // DebugLines captures only while it exists, so the block limits the checked lines to
            // this one call.
            const DebugLines debug;
            initAppEnvironment(dir.path());
            // A colour that is not used is named in the log.
            QCOMPARE(DebugLines::startingWith(QStringLiteral("config.ini:")),
                     value == inSheet ? QStringList()
                                      : QStringList{QStringLiteral("config.ini: HightColor is not a colour \"#rrggbb\"; "
                                                                   "\"%1\" is used").arg(inSheet)});
        }
        const QString sheet = qApp->styleSheet();
        QVERIFY(!sheet.isEmpty());
        QVERIFY(sheet.contains(inSheet));
        // An accepted colour leaves no trace of the default anywhere in the sheet.
        if (inSheet != QLatin1String(kDefaultHighlightColor))
            QVERIFY(!sheet.contains(QLatin1String(kDefaultHighlightColor)));

        // The accent can be changed again at run time.
        g_highlightColor = QStringLiteral("#123456");
        // applyStyleSheet rebuilds the sheet from the current g_highlightColor without rereading
        // the file.
        applyStyleSheet();
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#123456")));
    }

    // A config.ini that cannot be read is named in the log, left as it is,
    // and the read defaults apply.
    void unreadableConfigFile()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("config.ini"));
        // A folder named config.ini makes the settings file unreadable without touching any
        // permissions.
        QVERIFY(QDir().mkpath(config));
        // Set opposite to their defaults, so the checks below show that the defaults were applied
        // and not left over from an earlier test.
        g_updateManifest = false;
        g_giteeOnly = true;
        {
            const DebugLines debug;
            initAppEnvironment(dir.path());
            QCOMPARE(DebugLines::startingWith(config),
                     QStringList{config + QStringLiteral(": cannot be read (access error); the defaults are used")});
        }
        // The folder in the way is neither removed nor replaced by a file.
        QVERIFY(QFileInfo(config).isDir());
        QVERIFY(g_updateManifest);
        QVERIFY(!g_giteeOnly);
        QCOMPARE(g_highlightColor, QString::fromLatin1(kDefaultHighlightColor));
    }

    // temp/ receives the update package and the updater's work: it is made
    // private whatever the umask, and a temp/ of the user's that others
    // could write (an earlier version made it with the umask) is made
    // private too. One that is no folder of the user's is refused with a
    // reason in the log, and left alone.
    void privateTempFolder_data()
    {
        QTest::addColumn<int>("existing"); // mode of a temp/ already there; 0: none, -1: a file
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        // Every folder ends at 0700 whatever its earlier mode; a file at temp keeps its 0644 and
        // is only reported.
        QTest::newRow("made under umask 000") << 0 << 0700 << false;
        QTest::newRow("made readable by others at an earlier start") << 0755 << 0700 << false;
        QTest::newRow("made under umask 002 by an earlier version") << 0775 << 0700 << false;
        QTest::newRow("writable by everybody") << 0777 << 0700 << false;
        QTest::newRow("a file") << -1 << 0644 << true;
    }
    void privateTempFolder()
    {
        QFETCH(int, existing);
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString temp = dir.filePath(QStringLiteral("temp"));
        // Here existing is an octal mode, applied with chmod so that the umask has no say in it.
        if (existing > 0) {
            QVERIFY(QDir().mkdir(temp));
            QCOMPARE(::chmod(QFile::encodeName(temp).constData(), mode_t(existing)), 0);
        } else if (existing < 0) {
            QFile file(temp);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // The file gets the row's expected mode, so the check after the call shows it was left
            // untouched.
            QCOMPARE(::chmod(QFile::encodeName(temp).constData(), mode_t(mode)), 0);
        }
        // With umask 0, a folder made with default permissions would come out 0777, so a 0700
        // result shows that the mode is set explicitly; the mask is restored right after so other
        // tests keep theirs.
        const mode_t savedMask = ::umask(0);
        {
            const DebugLines debug;
            initAppEnvironment(dir.path());
            // The file row expects one refusal line naming the path; the folder rows expect none.
            const QStringList lines = DebugLines::startingWith(QStringLiteral("temp folder refused: ") + temp);
            QCOMPARE(lines.size(), refused ? 1 : 0);
        }
        ::umask(savedMask);
        struct stat status {};
        QCOMPARE(::lstat(QFile::encodeName(temp).constData(), &status), 0);
        QCOMPARE(S_ISDIR(status.st_mode), !refused);
        // 07777 keeps only the permission bits and drops the file-type bits of st_mode.
        QCOMPARE(int(status.st_mode & 07777), mode);
    }

    // A switch that is none of true/false, yes/no and 1/0 (any case, blanks
    // around left out) is not taken for true: it keeps its default, and a
    // debug line names the key. An empty value is off, as before.
    void switches_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("junk");
        // on is the value read afterwards and junk whether a "not valid" line is expected; junk
        // keeps the key's default, which is true only for UpdateManifest.
        QTest::newRow("AutoLogin maybe") << "AutoLogin" << QByteArray("maybe") << false << true;
        QTest::newRow("QuitApp perhaps") << "QuitApp" << QByteArray("perhaps") << false << true;
        QTest::newRow("SystemWebView 2") << "SystemWebView" << QByteArray("2") << false << true;
        QTest::newRow("UpdateManifest junk keeps its default on") << "UpdateManifest" << QByteArray("sometimes") << true
                                                                   << true;
        QTest::newRow("GiteeOnly a list") << "GiteeOnly" << QByteArray("a, b") << false << true;
        QTest::newRow("CustomGitUrl YES") << "CustomGitUrl" << QByteArray("YES") << true << false;
        // Quoted so that QSettings keeps the blanks, which the switch parser then trims.
        QTest::newRow("QuitApp blanks around") << "QuitApp" << QByteArray("\" 1 \"") << true << false;
        QTest::newRow("UpdateManifest no") << "UpdateManifest" << QByteArray("No") << false << false;
        QTest::newRow("UpdateManifest empty is off") << "UpdateManifest" << QByteArray("") << false << false;
    }
    void switches()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        QFETCH(bool, junk);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("config.ini")), "[Setting]\n" + key.toLatin1() + '=' + value + '\n');
        // Maps each key read at start to the global that initAppEnvironment fills.
        const QMap<QString, bool *> globals{{"UpdateManifest", &g_updateManifest}, {"GiteeOnly", &g_giteeOnly},
                                            {"SystemWebView", &g_systemWebView},   {"CustomGitUrl", &g_customGitUrl},
                                            {"QuitApp", &g_quitApp}};
        const DebugLines debug;
        initAppEnvironment(dir.path());
        // AutoLogin is read where it is needed, the others at start.
        const bool read = globals.contains(key) ? *globals.value(key)
                                                : readSwitchSetting(kKeyAutoLogin, false);
        QCOMPARE(read, on);
        // The default is given in words, e.g. for UpdateManifest=sometimes: UpdateManifest is not
        // valid; the default "true" is used.
        const QString line = QStringLiteral("config.ini: %1 is not valid; the default \"%2\" is used")
                                 .arg(key, on ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(DebugLines::startingWith(QStringLiteral("config.ini: ")), junk ? QStringList{line} : QStringList());
    }

    // A line that is no setting: the values of the other lines are in use,
    // and the debug line says so instead of claiming the defaults.
    void junkLine()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("config.ini"));
        // '[[[' cannot be parsed, so QSettings reports a format error; QuitApp and HightColor
        // above it still count.
        const QByteArray content("[Setting]\nQuitApp=true\nHightColor=#123456\n[[[\nGiteeOnly=true\n");
        writeFile(config, content);
        const DebugLines debug;
        initAppEnvironment(dir.path());
        QVERIFY(g_quitApp);
        QCOMPARE(g_highlightColor, QStringLiteral("#123456"));
        QVERIFY(!g_giteeOnly); // below the junk line, in a group of its own
        QCOMPARE(DebugLines::startingWith(config),
                 QStringList{config + QStringLiteral(": has lines that are no settings (format error), which are left "
                                                     "out; used from it: QuitApp, HightColor; the defaults for the rest")});
        // The bad file is neither repaired nor rewritten.
        QCOMPARE(readFile(config), content);
    }

    void deploymentValues()
    {
        QTemporaryDir dir;
        initAppEnvironment(dir.path());
        // Without deploy.ini every value is the built-in default.
        QCOMPARE(deployment().forumHost, defaultDeployment().forumHost);

        writeFile(dir.filePath(QStringLiteral("deploy.ini")),
                  "[Deployment]\nForumHost=127.0.0.1:8080\nUpdateServer=127.0.0.1\n");
        // Only the keys present override; giteePrefix is absent here and keeps its default.
        initAppEnvironment(dir.path());
        QCOMPARE(deployment().forumHost, QStringLiteral("127.0.0.1:8080"));
        QCOMPARE(deployment().updateServer, QStringLiteral("127.0.0.1"));
        QCOMPARE(deployment().giteePrefix, defaultDeployment().giteePrefix);
        // A missing file resets every value to its default, which clears this test's values for
        // later ones.
        loadDeployment(dir.filePath(QStringLiteral("missing.ini")));
        QCOMPARE(deployment().forumHost, defaultDeployment().forumHost);
    }

    void updatePort_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("port");
        // A null value means no deploy.ini at all. Ports 1 to 65535 are accepted after the blanks
        // are trimmed; zero, 65536, a trailing letter or a sign fall back to 11086.
        QTest::newRow("default") << QString() << 11086;
        QTest::newRow("set") << QStringLiteral("18086") << 18086;
        QTest::newRow("blanks around") << QStringLiteral(" 8080 ") << 8080;
        QTest::newRow("zero") << QStringLiteral("0") << 11086;
        QTest::newRow("too large") << QStringLiteral("65536") << 11086;
        QTest::newRow("not a number") << QStringLiteral("80a") << 11086;
        QTest::newRow("negative") << QStringLiteral("-1") << 11086;
    }

    void updatePort()
    {
        QFETCH(QString, value);
        QFETCH(int, port);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("deploy.ini"));
        if (!value.isNull())
            writeFile(ini, "[Deployment]\nUpdatePort=" + value.toUtf8() + "\n");
        loadDeployment(ini);
        QCOMPARE(int(updatePortNumber()), port);
        // Reset so that later tests see the default deployment values.
        loadDeployment(dir.filePath(QStringLiteral("missing.ini")));
    }

    void waitWithEventsDeliversEvents()
    {
        QElapsedTimer clock;
        clock.start();
        // Zero and negative waits return at once, well inside 50 ms.
        waitWithEvents(0);
        waitWithEvents(-5);
        QVERIFY(clock.elapsed() < 50);

        int fired = 0;
        // Both timers fall inside the 100 ms wait, so both must fire during it; the wait still
        // lasts its full time after they do.
        QTimer::singleShot(10, this, [&fired] { ++fired; });
        QTimer::singleShot(30, this, [&fired] { ++fired; });
        clock.restart();
        waitWithEvents(100);
        QVERIFY(clock.elapsed() >= 100);
        QCOMPARE(fired, 2);
    }

    void executableNames()
    {
#ifdef Q_OS_WIN
        // On Windows the name gets .exe; elsewhere it is unchanged.
        QCOMPARE(Platform::executableName(QStringLiteral("Korvan")), QStringLiteral("Korvan.exe"));
#else
        QCOMPARE(Platform::executableName(QStringLiteral("Korvan")), QStringLiteral("Korvan"));
#endif
        // qAppName follows the running executable, here this test's own.
        QCOMPARE(Platform::qAppName(), QStringLiteral("tst_appenvironment"));
    }
};

QTEST_MAIN(TestAppEnvironment)
#include "tst_appenvironment.moc"
