// An installation whose deploy.ini trusts an authority of its own
// (TrustedCaFile) shows the pages of a server under that authority from the
// start, to a user who has not signed in: a product's details page and the
// QQ and GitHub sign-in windows. The real program with its engine module,
// started as a user starts it and used through the display as a user would,
// against the stand-in server; what the server was asked for shows the page
// loaded, the program's log that no certificate was refused.
#include "programinstallation.h"
#include "qtlogindialog.h"
#include "standinprocess.h"
#include "startedprogram.h"
#include "startup.h"
#include "testfiles.h"
#include "xcbclient.h"

#include <QPoint>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A start, a catalogue load or a first page on a loaded machine.
constexpr int kWaitMs = 60000;
const QString kProductPath = QStringLiteral("/products/board-a.html");
const QByteArray kRefused = QByteArrayLiteral("certificate refused");

// Points the user clicks, from the top left corner of their window. The
// user badge ("请登录") sits in the main window's title bar left of the
// settings menu; the sign-in dialog's other ways to sign in (WeChat, QQ,
// GitHub) are glyphs in a row at its foot, each in the middle of a third of
// its width.
const QPoint kBadge(668, 17);
const QPoint kQQGlyph(112, 302);
const QPoint kGithubGlyph(182, 302);

// The installation of the program (writeProgramInstallation) with its engine
// module, whose deploy.ini names the forum host and the authority ca.pem,
// a copy of caFile laid beside the executable.
QString writeInstallation(const QString &root, const QUrl &page, bool withGroups, const QString &forumHost,
                          const QString &caFile)
{
    const QString dir = writeProgramInstallation(root, QStringLiteral(KORVAN_BIN), page, withGroups);
    const QByteArray deploy = "[Deployment]\nForumHost=" + forumHost.toUtf8() + "\nTrustedCaFile=ca.pem\n";
    const bool written = !dir.isEmpty() && addEngineModule(dir, QStringLiteral(KORVAN_WEBENGINE_MODULE))
                         && writeTestFile(dir + QStringLiteral("deploy.ini"), deploy)
                         && QFile::copy(caFile, dir + QStringLiteral("ca.pem"));
    return written ? dir : QString();
}

// A press and release of the first button at point of the screen, as the
// user's mouse makes them (the pointer moves there first).
bool clickAt(const QPoint &point)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) {
        qWarning("xdotool is needed to click");
        return false;
    }
    return QProcess::execute(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                       QString::number(point.x()), QString::number(point.y()),
                                       QStringLiteral("click"), QStringLiteral("1")})
           == 0;
}

// The geometry of a viewable top-level window of size; null when none is.
// (The sign-in dialog and the main window are the program's only windows of
// their sizes.)
QRect shownWindowOfSize(const QSize &size)
{
    const QVector<TopLevelWindow> windows = viewableTopLevelWindows();
    for (const TopLevelWindow &window : windows) {
        if (window.geometry.size() == size)
            return window.geometry;
    }
    return {};
}

} // namespace

class TestInstallationAuthority : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;
    QTemporaryDir m_www; // the server's static pages
    StandinProcess m_server{{QStringLiteral("--www"), m_www.path()}};

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(m_www.isValid());
        QVERIFY(writeTestFile(m_www.path() + kProductPath,
                              "<!DOCTYPE html><html><body><h1>开发板 A</h1></body></html>\n"));
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }

    void pageBeforeSignIn_data()
    {
        QTest::addColumn<QPoint>("glyph"); // the sign-in dialog's glyph to click; none: the details page
        QTest::addColumn<QByteArray>("request");

        QTest::newRow("product details page") << QPoint() << ("GET " + kProductPath.toUtf8());
        QTest::newRow("QQ sign-in window") << kQQGlyph << QByteArray("GET /source/plugin/onexin_oauthlogin/open/qq/");
        QTest::newRow("GitHub sign-in window")
            << kGithubGlyph << QByteArray("GET /source/plugin/onexin_oauthlogin/open/github/");
    }
    void pageBeforeSignIn()
    {
        QFETCH(QPoint, glyph);
        QFETCH(QByteArray, request);
        const bool signInWindow = !glyph.isNull();

        QTemporaryDir root;
        const QUrl page(QStringLiteral("https://%1%2").arg(m_server.hostAndPort(), kProductPath));
        // With groups the window opens on them and the details page stays
        // unloaded, so the sign-in window's page is the program's first.
        const QString dir = writeInstallation(root.path(), page, signInWindow, m_server.hostAndPort(),
                                              m_server.caFile());
        QVERIFY(!dir.isEmpty());

        Program program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        program.setProcessEnvironment(environment);
        program.start(dir + QStringLiteral("Korvan"), QStringList());
        QVERIFY(program.waitForStarted(kWaitMs));
        // Logged once the window is up and its start slot has read the
        // catalogue; the first product is shown in the same pass.
        QTRY_VERIFY_WITH_TIMEOUT(program.errorOutput().contains("catalogue loaded from 1 entries")
                                     || program.state() == QProcess::NotRunning,
                                 kWaitMs);
        QCOMPARE(program.state(), QProcess::Running);

        if (signInWindow) {
            const QRect mainWindow = shownWindowOfSize(QSize(kMainWindowWidth, kMainWindowHeight));
            QVERIFY(!mainWindow.isNull());
            QVERIFY(clickAt(mainWindow.topLeft() + kBadge));
            const QSize dialogSize(QtLoginDialog::kWidth, QtLoginDialog::kHeight);
            QTRY_VERIFY_WITH_TIMEOUT(!shownWindowOfSize(dialogSize).isNull(), kWaitMs);
            QVERIFY(clickAt(shownWindowOfSize(dialogSize).topLeft() + glyph));
        }

        const QString requestLog = m_server.requestLog();
        QTRY_VERIFY_WITH_TIMEOUT(readTestFile(requestLog).contains(request) || program.errorOutput().contains(kRefused)
                                     || program.state() == QProcess::NotRunning,
                                 kWaitMs);
        QVERIFY2(!program.errorOutput().contains(kRefused), program.errorOutput().constData());
        QVERIFY2(readTestFile(requestLog).contains(request), program.errorOutput().constData());
        QCOMPARE(program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestInstallationAuthority)
#include "tst_installationauthority.moc"
