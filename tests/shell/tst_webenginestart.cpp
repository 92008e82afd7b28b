// The web engine starts with the first page somebody looks at, not with the
// program: the real program shows its window and its catalogue without a
// single web-engine helper process, and the first page shown (a product's
// details page) starts the engine with the program's settings and loads.
#include "appenvironment.h"
#include "certtrust.h"
#include "mainwindowprobe.h"
#include "processtree.h"
#include "productwidget.h"
#include "qttabbar.h"
#include "standinprocess.h"
#include "testfiles.h"
#include "webbrowser.h"
#include "webenginedefaults.h"
#include "webenginetestmain.h"
#include "webview.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <memory>
#include <unistd.h>

namespace {

// A start, a catalogue load or a first page on a loaded machine.
constexpr int kWaitMs = 60000;
const QString kProductName = QStringLiteral("开发板 A");

// A started program that is ended when the test leaves its scope, pass or fail.
class Program : public QProcess
{
public:
    ~Program() override
    {
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitForFinished(kWaitMs)) {
            kill();
            waitForFinished(-1);
        }
    }
    QByteArray errorOutput()
    {
        m_stderr += readAllStandardError();
        return m_stderr;
    }

private:
    QByteArray m_stderr;
};

} // namespace

class TestWebEngineStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    QTemporaryDir m_runtime;
    StandinProcess m_server;
    QString m_installation;
    QUrl m_productPage;

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid() && m_runtime.isValid());
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_productPage = QUrl(QStringLiteral("https://%1/member.php?mod=astrelbbsregister").arg(m_server.hostAndPort()));

        // One category with one product that has a details page and a
        // resource group, so that the groups page, not the details page, is
        // what the window shows first.
        const QJsonObject product{
            {QStringLiteral("productName"), kProductName},
            {QStringLiteral("productLink"), m_productPage.toString()},
            {QStringLiteral("repoGroup"),
             QJsonArray{QJsonObject{{QStringLiteral("groupName"), QStringLiteral("资料")},
                                    {QStringLiteral("descript"), QStringLiteral("文档与例程")},
                                    {QStringLiteral("group"), QStringLiteral("board-a")}}}},
        };
        const QByteArray catalogue =
            QJsonDocument(QJsonObject{{QStringLiteral("开发板"), QJsonArray{product}}}).toJson();
        QVERIFY(writeTestFile(m_root.filePath(QStringLiteral("workspace/.repo/manifests/sys_groups/01.json")),
                              catalogue));
        m_installation = m_root.filePath(QStringLiteral("workspace/Korvan"));
        QVERIFY(writeTestFile(m_installation + QStringLiteral("/config.ini"),
                              "[Setting]\nAutoLogin=false\nUpdateManifest=false\n"));
        QVERIFY(QFile::copy(QStringLiteral(KORVAN_BIN), m_installation + QStringLiteral("/Korvan")));

        CatalogueLoads::install();
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
    }

    // The program itself, as a user starts it.
    void programShowsCatalogueWithoutEngine()
    {
        Program program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        program.setProcessEnvironment(environment);
        program.start(m_installation + QStringLiteral("/Korvan"), QStringList());
        QVERIFY(program.waitForStarted(kWaitMs));
        // Logged once the window is up and its start slot has read the catalogue.
        QTRY_VERIFY_WITH_TIMEOUT(program.errorOutput().contains("catalogue loaded from 1 entries")
                                     || program.state() == QProcess::NotRunning,
                                 kWaitMs);
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(countDescendantsRunning(program.processId(), kWebEngineHelper), 0);
    }

    // The main window in this process: nothing of the engine until the
    // details page is shown, then the engine with its settings.
    void firstPageStartsEngineWithSettings()
    {
        QVERIFY(CertTrust::addTrustedCaFile(m_server.caFile()) > 0);
        initAppEnvironment(m_installation);
        MainWindow window;
        MainWindowProbe probe{&window};
        const int loadsBefore = CatalogueLoads::count();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(CatalogueLoads::count() > loadsBefore && probe.shownProduct() == kProductName,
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
        QSignalSpy loaded(details->view(), &QWebEngineView::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWaitMs);
        QVERIFY(loaded.first().first().toBool());
        QCOMPARE(details->view()->url(), m_productPage);

        QVERIFY(WebEngineDefaults::isApplied());
        QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
        QCOMPARE(details->view()->page()->profile(), profile);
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
