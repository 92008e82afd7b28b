/*
 * Shows a WebBrowser in its own window and checks that it loads the start page. initTestCase sets
 * that page to about:blank and the environment to a temporary folder before any browser is made.
 */
#include "appenvironment.h"
#include "webbrowser.h"
#include "webenginetestmain.h"
#include "webview.h"

#include <QSignalSpy>
#include <QTemporaryDir>

class TestWebBrowser : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
    }

    void startPageLoads()
    {
        WebBrowser page;
        // Connected before show(), so a load that ends during the show is still counted.
        QSignalSpy finished(page.view(), &QWebEngineView::loadFinished);
        page.resize(400, 300);
        page.show();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(page.view()->url(), QUrl(QStringLiteral("about:blank")));
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
