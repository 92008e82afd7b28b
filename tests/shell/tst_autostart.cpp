// Starting with the desktop session: the script in the installation, the
// XDG autostart entry that runs it, and the Windows batch file's bytes. The
// script and the entry are run for real (sh, and GLib's desktop-entry
// launcher) from installation paths with blanks, quotes, "$", backticks and
// non-ASCII characters, each starting a stand-in program at that path.
#include "autostart.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test writes the autostart entry at the path AutoStart reports, which initTestCase pins
// under XDG_CONFIG_HOME. Installations are created under m_root, so nothing outside the test's own
// folders is touched.
class TestAutoStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;

    QString entryPath() const { return AutoStart::desktopEntryPath(); }
    // An installation directory named name, with a stand-in main program
    // that writes its own path to the file named in KORVAN_STARTED.
    QString makeInstallation(const QString &name)
    {
        // The trailing slash lets callers append file names directly, as AutoStart's functions are
        // given the folder in the same form.
        const QString dir = m_root.path() + QLatin1Char('/') + name + QLatin1Char('/');
        // A QVERIFY failure returns from the enclosing function, which must return void. The
        // lambda takes that return, marks the test failed, and still lets the folder be returned.
        [&] {
            QVERIFY(QDir().mkpath(dir));
            const QString program = dir + Platform::executableName(Platform::qAppName());
            // Quoting "$0" keeps blanks and special characters in the path intact. printf without
            // a newline makes the file hold exactly the path, so it can be compared byte for byte
            // with the program path.
            QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > \"$KORVAN_STARTED\"\n"));
            QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        }();
        return dir;
    }
    static QProcessEnvironment startedEnvironment(const QString &startedFile)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KORVAN_STARTED"), startedFile);
        return environment;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // The test's own configuration folder, never the user's.
        QVERIFY(entryPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QCOMPARE(QFileInfo(entryPath()).fileName(), Platform::qAppName() + QStringLiteral(".desktop"));
    }
    // Runs after every row, so an entry one row writes can never change the enabled state the next
    // row sees.
    void cleanup() { QFile::remove(entryPath()); }

    void windowsBatch_data()
    {
        QTest::addColumn<QString>("batPath");
        QTest::addColumn<QByteArray>("bytes");
        // Only the path with a blank is quoted. In that case an empty title comes first, because
        // start takes its first quoted argument as a window title.
        QTest::newRow("plain path") << "C:/Tools/Board/autorun.bat"
                                    << QByteArray("@echo off\r\nstart C:/Tools/Board/Korvan.exe");
        QTest::newRow("a blank: empty title and quotes")
            << "C:/Program Files/Board/autorun.bat"
            << QByteArray("@echo off\r\nstart \"\" \"C:/Program Files/Board/Korvan.exe\"");
    }
    void windowsBatch()
    {
        QFETCH(QString, batPath);
        QFETCH(QByteArray, bytes);
        QCOMPARE(AutoStart::windowsBatch(batPath, QStringLiteral("Korvan.exe")), bytes);
    }

    void desktopExecArgument_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        // The expected values are written as C++ literals. Dollar, backtick and double quote get a
        // backslash inside the quotes, and key-file escaping then doubles it, so the file holds
        // two. A path backslash ends up as four, and % is doubled so it is not read as a field
        // code.
        QTest::newRow("plain") << "/opt/korvan/autorun.sh" << "\"/opt/korvan/autorun.sh\"";
        QTest::newRow("blank and single quote") << "/a b/it's" << "\"/a b/it's\"";
        QTest::newRow("dollar, backtick, double quote") << "/a$b`c\"d" << "\"/a\\\\$b\\\\`c\\\\\"d\"";
        QTest::newRow("backslash: four in the file") << "/a\\b" << "\"/a\\\\\\\\b\"";
        QTest::newRow("percent doubled") << "/100%" << "\"/100%%\"";
        QTest::newRow("line break as an escape") << "/a\nb" << "\"/a\\nb\"";
    }
    void desktopExecArgument()
    {
        QFETCH(QString, path);
        QFETCH(QString, value);
        QCOMPARE(AutoStart::desktopExecArgument(path), value);
    }

    void startsTheProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Korvan";
        QTest::newRow("a blank") << "Program Files/Korvan";
        QTest::newRow("single and double quotes") << "it's \"here\"";
        QTest::newRow("dollar and backtick") << "$HOME `id` $(id)";
        QTest::newRow("non-ASCII") << "资料 安装";
        QTest::newRow("backslash and percent") << "a\\b 100%";
    }
    void startsTheProgram()
    {
        QFETCH(QString, name);
        const QString dir = makeInstallation(name);
        const QString program = dir + Platform::executableName(Platform::qAppName());
        AutoStart::refresh(dir);
        const QString script = AutoStart::scriptPath(dir);
        QVERIFY(QFileInfo(script).isExecutable());
        // The script must exist after a refresh even though the entry does not.
        QVERIFY(!AutoStart::isEnabled()); // a refresh never switches it on

        // The script, run by sh.
        const QString started = m_root.filePath(QStringLiteral("started"));
        // Removed first, so text left from an earlier row cannot make the comparison pass.
        QFile::remove(started);
        QProcess sh;
        sh.setProcessEnvironment(startedEnvironment(started));
        sh.start(QStringLiteral("sh"), {script});
        QVERIFY(sh.waitForFinished(-1));
        QCOMPARE(sh.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(readFile(started)), program);

        // The entry, run as the desktop session would (GLib's launcher).
        AutoStart::setEnabled(true, dir);
        QVERIFY(AutoStart::isEnabled());
        QFile::remove(started);
        QProcess gio;
        gio.setProcessEnvironment(startedEnvironment(started));
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryPath()});
        QVERIFY2(gio.waitForFinished(-1), "gio (libglib2.0-bin) is needed");
        QCOMPARE(gio.exitCode(), 0);
        // The file is polled for up to 20 seconds instead of being read once, since gio finishing
        // does not wait for the launched program's write.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readFile(started)), program, 20000);
    }

    void switchOnAndOff()
    {
        const QString dir = makeInstallation(QStringLiteral("on off"));
        AutoStart::refresh(dir);
        const QByteArray script = readFile(AutoStart::scriptPath(dir));
        AutoStart::setEnabled(true, dir);
        QVERIFY(AutoStart::isEnabled());
        const QByteArray entry = readFile(entryPath());
        QVERIFY(entry.startsWith("[Desktop Entry]\nType=Application\nName=" + Platform::qAppName().toUtf8() + "\n"));
        // The entry runs the script through sh, with the same quoted argument that
        // desktopExecArgument builds.
        QCOMPARE(AutoStart::desktopEntryExec(entry), QStringLiteral("sh ") + AutoStart::desktopExecArgument(AutoStart::scriptPath(dir)));
        AutoStart::setEnabled(false, dir);
        QVERIFY(!AutoStart::isEnabled());
        QVERIFY(!QFileInfo::exists(entryPath()));
        // Switching off deletes only the entry; the script keeps the same bytes.
        QCOMPARE(readFile(AutoStart::scriptPath(dir)), script); // the script stays
        AutoStart::setEnabled(false, dir); // already off: nothing to do
        QVERIFY(!QFileInfo::exists(entryPath()));
    }

    void refresh_data()
    {
        QTest::addColumn<QByteArray>("before"); // "-": no entry; "HERE" stands for this installation's Exec
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("absent stays absent") << QByteArray("-") << QByteArray("-") << false;
        // Only the Exec line is rewritten. Name and the delay key survive, and an Exec pointing
        // somewhere else still counts as on.
        QTest::newRow("pointing elsewhere: re-pointed, other lines kept")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Old\nExec=sh \"/old/place/autorun.sh\"\nX-GNOME-Autostart-Delay=5\n")
            << QByteArray("[Desktop Entry]\nType=Application\nName=Old\nExec=HERE\nX-GNOME-Autostart-Delay=5\n") << true;
        // Blanks around "=" are tolerated when matching this installation's Exec, and a matching
        // entry keeps its exact bytes.
        QTest::newRow("pointing here: untouched")
            << QByteArray("[Desktop Entry]\nExec = HERE\nName=Mine\n") << QByteArray("[Desktop Entry]\nExec = HERE\nName=Mine\n")
            << true;
        QTest::newRow("an empty Exec is off and stays so")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=\n") << QByteArray("[Desktop Entry]\nType=Application\nExec=\n")
            << false;
        // Only the [Desktop Entry] group is read. An Exec under an action group neither switches
        // the entry on nor gets re-pointed.
        QTest::newRow("Exec of another group does not count")
            << QByteArray("[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=/elsewhere\n")
            << QByteArray("[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=/elsewhere\n") << false;
    }
    void refresh()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, enabled);
        const QString dir = makeInstallation(QStringLiteral("moved here $x"));
        // The same quoted command goes into both the planted entry and the expected one, so the
        // installation name's "$x" is escaped identically on each side.
        const QByteArray here = AutoStart::desktopExec(AutoStart::scriptPath(dir)).toUtf8();
        if (before != "-") {
            QVERIFY(QDir().mkpath(QFileInfo(entryPath()).absolutePath()));
            QVERIFY(writeFile(entryPath(), QByteArray(before).replace("HERE", here)));
        }
        // The script is spoiled first, so the final check proves refresh rewrites it on every path
        // through the table, including when the entry is left alone.
        QVERIFY(writeFile(AutoStart::scriptPath(dir), "stale"));

        AutoStart::refresh(dir);
        if (after == "-")
            QVERIFY(!QFileInfo::exists(entryPath()));
        else
            QCOMPARE(readFile(entryPath()), QByteArray(after).replace("HERE", here));
        QCOMPARE(AutoStart::isEnabled(), enabled);
        QCOMPARE(readFile(AutoStart::scriptPath(dir)), AutoStart::unixScript(dir + Platform::qAppName()));
    }

    // The tick follows what the desktop session does with the entry: one it
    // skips (Hidden, GNOME's switch) counts as off. "HERE" stands for this
    // installation's Exec.
    void sessionSkipsTheEntry_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("enabled");
        const QByteArray head("[Desktop Entry]\nType=Application\nExec=HERE\n");
        QTest::newRow("plain entry: on") << head << true;
        // Per the desktop entry format, booleans are exactly true/false or 1/0, so "True" is not
        // recognised and the entry stays on.
        QTest::newRow("Hidden=true: off") << head + "Hidden=true\n" << false;
        QTest::newRow("Hidden=1: off") << head + "Hidden=1\n" << false;
        QTest::newRow("Hidden = true with blanks: off") << head + "Hidden = true \n" << false;
        QTest::newRow("Hidden=false: on") << head + "Hidden=false\n" << true;
        QTest::newRow("Hidden=True is no boolean: on") << head + "Hidden=True\n" << true;
        QTest::newRow("GNOME switch false: off") << head + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("GNOME switch 0: off") << head + "X-GNOME-Autostart-enabled=0\n" << false;
        QTest::newRow("GNOME switch true: on") << head + "X-GNOME-Autostart-enabled=true\n" << true;
        QTest::newRow("switched off in another group only: on")
            << head + "[Desktop Action x]\nHidden=true\nX-GNOME-Autostart-enabled=false\n" << true;
        // Key order does not matter; Hidden counts wherever it sits in the group.
        QTest::newRow("Hidden before Exec: off") << QByteArray("[Desktop Entry]\nHidden=true\nExec=HERE\n") << false;
    }
    void sessionSkipsTheEntry()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, enabled);
        const QString dir = makeInstallation(QStringLiteral("skipped"));
        const QByteArray here = AutoStart::desktopExec(AutoStart::scriptPath(dir)).toUtf8();
        QVERIFY(QDir().mkpath(QFileInfo(entryPath()).absolutePath()));
        // replace works on the fetched copy, so each row starts from its own table bytes.
        QVERIFY(writeFile(entryPath(), entry.replace("HERE", here)));
        QCOMPARE(AutoStart::isEnabled(), enabled);
        // A refresh keeps the user's switch; switching on writes an entry the
        // session starts.
        AutoStart::refresh(dir);
        QCOMPARE(AutoStart::isEnabled(), enabled);
        // For rows that were off, switching on has to leave an entry without the skipping keys, or
        // isEnabled would still be false.
        AutoStart::setEnabled(true, dir);
        QVERIFY(AutoStart::isEnabled());
    }

    // Nothing can be written: nothing is, and nothing breaks.
    void unwritableInstallation()
    {
        // The folder is never created, so every write into it fails.
        const QString dir = m_root.path() + QStringLiteral("/missing/");
        AutoStart::refresh(dir);
        QVERIFY(!QFileInfo::exists(AutoStart::scriptPath(dir)));
        QVERIFY(!QFileInfo::exists(entryPath()));
    }
};

// Only a core application is created, because the tests start processes and read files without
// opening any window.
QTEST_GUILESS_MAIN(TestAutoStart)
#include "tst_autostart.moc"
