// The web engine starts with the first page somebody looks at, not with the
// program. The real program, installed with its engine module beside it,
// shows its window and catalogue without loading the engine's libraries or
// starting a helper process, and loads both when its first page is shown;
// in this process, the first page shown (a product's details tab) starts the
// engine with the program's settings and loads.
#include "appenvironment.h"
#include "certtrust.h"
#include "engineview.h"
#include "mainwindowprobe.h"
#include "processtree.h"
#include "programinstallation.h"
#include "productwidget.h"
#include "qttabbar.h"
#include "standinprocess.h"
#include "startedprogram.h"
#include "testfiles.h"
#include "webbrowser.h"
#include "webenginedefaults.h"
#include "webenginetestmain.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <unistd.h>

namespace {

// A start, a catalogue load or a first page on a loaded machine.
constexpr int kWaitMs = 60000;

// Whether the process has Qt WebEngine's core library mapped.
bool mapsEngineLibrary(qint64 pid)
{
    return readTestFile(QStringLiteral("/proc/%1/maps").arg(pid)).contains("libQt5WebEngineCore");
}

// The program's installation (writeProgramInstallation) with the engine
// module beside it.
bool writeInstallation(const QString &root, const QUrl &page, bool withGroups)
{
    const QString dir = writeProgramInstallation(root, QStringLiteral(KORVAN_BIN), page, withGroups);
    return !dir.isEmpty() && addEngineModule(dir, QStringLiteral(KORVAN_WEBENGINE_MODULE));
}

} // namespace

class TestWebEngineStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;
    StandinProcess m_server;
    QUrl m_productPage;

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_productPage = QUrl(QStringLiteral("https://%1/member.php?mod=astrelbbsregister").arg(m_server.hostAndPort()));
        CatalogueLoads::install();
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
    }

    // The program itself, as a user starts it.
    void program_data()
    {
        QTest::addColumn<bool>("withGroups");
        QTest::newRow("groups tab first: no engine") << true;
        QTest::newRow("details tab first: the engine with the page") << false;
    }
    void program()
    {
        QFETCH(bool, withGroups);
        QTemporaryDir root;
        QVERIFY(writeInstallation(root.path(), m_productPage, withGroups));
        Program program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        program.setProcessEnvironment(environment);
        program.start(root.path() + QStringLiteral("/workspace/Korvan/Korvan"), QStringList());
        QVERIFY(program.waitForStarted(kWaitMs));
        const qint64 pid = program.processId();
        // Logged once the window is up and its start slot has read the
        // catalogue; the first product is shown in the same pass.
        QTRY_VERIFY_WITH_TIMEOUT(program.errorOutput().contains("catalogue loaded from 1 entries")
                                     || program.state() == QProcess::NotRunning,
                                 kWaitMs);
        QCOMPARE(program.state(), QProcess::Running);
        if (withGroups) {
            QCOMPARE(countDescendantsRunning(pid, kWebEngineHelper), 0);
            QVERIFY(!mapsEngineLibrary(pid));
        } else {
            // The same looks find the module loaded and the helpers started.
            QTRY_VERIFY_WITH_TIMEOUT(countDescendantsRunning(pid, kWebEngineHelper) > 0, kWaitMs);
            QVERIFY(mapsEngineLibrary(pid));
        }
    }

    // The main window in this process: nothing of the engine until the
    // details page is shown, then the engine with its settings.
    void firstPageStartsEngineWithSettings()
    {
        QTemporaryDir root;
        QVERIFY(writeInstallation(root.path(), m_productPage, true));
        QVERIFY(CertTrust::addTrustedCaFile(m_server.caFile()) > 0);
        initAppEnvironment(root.path() + QStringLiteral("/workspace/Korvan"));
        MainWindow window;
        MainWindowProbe probe{&window};
        const int loadsBefore = CatalogueLoads::count();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(CatalogueLoads::count() > loadsBefore && probe.shownProduct() == kProgramBoardName,
                                 kWaitMs);

        ProductWidget *productView = probe.productView();
        WebBrowser *details = productView->findChild<WebBrowser *>();
        QVERIFY(details);
        QCOMPARE(details->loadedUrl(), m_productPage.toString());
        QVERIFY(!details->hasView());
        QVERIFY(!WebEngineDefaults::isApplied());
        QCOMPARE(countDescendantsRunning(::getpid(), kWebEngineHelper), 0);

        productView->findChild<QtTabBar *>()->findChild<QButtonGroup *>()->button(ProductWidget::DetailsPage)->click();
        QCOMPARE(productView->currentPage(), int(ProductWidget::DetailsPage));
        // Made by the show, before any page of it can have finished loading.
        QVERIFY(details->hasView());
        QWebEngineView *view = engineView(details->view());
        QVERIFY(view);
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWaitMs);
        QVERIFY(loaded.first().first().toBool());
        QCOMPARE(view->url(), m_productPage);

        QVERIFY(WebEngineDefaults::isApplied());
        QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
        QCOMPARE(view->page()->profile(), profile);
        QVERIFY(profile->isUsedForGlobalCertificateVerification());
        const QWebEngineSettings *settings = QWebEngineSettings::defaultSettings();
        QVERIFY(settings->testAttribute(QWebEngineSettings::PluginsEnabled));
        QVERIFY(settings->testAttribute(QWebEngineSettings::DnsPrefetchEnabled));
        // The same look at the process tree now finds the helpers.
        QVERIFY(countDescendantsRunning(::getpid(), kWebEngineHelper) > 0);
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestWebEngineStart)
#include "tst_webenginestart.moc"
