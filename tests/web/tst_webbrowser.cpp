/*
 * Tests the in-app browser page and its window against a loopback HTTP server, so no load leaves
 * the machine. init turns the system web view off, clears the addresses caught by m_catcher and
 * puts known text on the clipboard. cleanup deletes any browser window and flushes deferred
 * deletes, so no window carries over between tests. The tests start loads through loadUrl or
 * showUrl, watch the engine view's load signals with spies, and check the page's loaded address
 * and share text, the message tip's text, and which addresses went to the catcher.
 */
#include "appenvironment.h"
#include "qtmessagetip.h"
#include "qttitlebar.h"
#include "qtwebbrowser.h"
#include "systembrowser.h"
#include "urlcatcher.h"
#include "webbrowser.h"
#include "webengine.h"
#include "webenginetestmain.h"
#include "engineview.h"
#include "webview.h"
#include "xcbclient.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {
// Generous, because the engine's first load in a process can be slow.
constexpr int kLoadTimeoutMs = 20000;

// Answers every request on loopback with one small page.
class LoopbackPage : public QObject
{
public:
    LoopbackPage()
    {
        // No port is given, so the system picks a free one; url reads it back from serverPort.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every connection that is pending at once, not only the first.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The request is discarded unparsed, so every path gets the same page.
                    // HTTP/1.0 with Connection: close, followed by the disconnect, marks the end
                    // of the body without a Content-Length.
                    socket->readAll();
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                                  "<html><body>loopback</body></html>");
                    socket->disconnectFromHost();
                });
                // Each socket deletes itself once the client has gone.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
    }

private:
    QTcpServer m_server;
};

QAbstractButton *toolButton(WebBrowser &page, int id)
{
    // Tool buttons are reached through the page's button group, using the WebBrowser ids
    // (CopyLink, Share, OpenInBrowser).
    return page.findChild<QButtonGroup *>()->button(id);
}

bool loadAndWait(WebBrowser &page, const QString &url, const QString &share)
{
    // The spy exists before loadUrl, so the signal cannot be missed.
    QSignalSpy finished(engineView(page.view()), &QWebEngineView::loadFinished);
    page.loadUrl(url, share);
    // True only if a load finished within the timeout and its ok argument was true.
    return finished.wait(kLoadTimeoutMs) && finished.first().first().toBool();
}

bool hasLabel(QWidget *parent, const QString &text)
{
    const auto labels = parent->findChildren<QLabel *>();
    // Only an exact text match counts.
    return std::any_of(labels.begin(), labels.end(), [&](QLabel *label) { return label->text() == text; });
}

// A view that counts the engine's requests for a new window, so a test can
// wait for a request it expects to open nothing.
class CountingView : public WebView
{
public:
    int requests = 0;

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override
    {
        // Counted before the base class decides, so a request that opens nothing is still seen.
        ++requests;
        return WebView::createWindow(type);
    }
};

QtWebBrowser *existingBrowserWindow()
{
    // Looks among top-level widgets instead of calling QtWebBrowser::instance, and returns null
    // when there is no window.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *browser = qobject_cast<QtWebBrowser *>(widget))
            return browser;
    }
    return nullptr;
}
} // namespace

class TestWebBrowser : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Tests read m_catcher.urls to learn which addresses, with these schemes, went to the desktop
    // instead of into a view.
    UrlCatcher m_catcher{{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                          QStringLiteral("ftp"), QStringLiteral("mailto")}};
    // One server for every test; pages differ only in path.
    LoopbackPage m_pages;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
        // An about:blank start page keeps the first load off the network.
        WebBrowser::setStartPage(QUrl(QStringLiteral("about:blank")));
        // As the program does before any view: the views made here directly
        // (CountingView) take the program's address rule from it.
        QVERIFY(WebEngine::instance());
    }

    void init()
    {
        g_systemWebView = false;
        m_catcher.urls.clear();
        // Known clipboard text makes a click that copies nothing visible.
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void cleanup()
    {
        delete existingBrowserWindow();
        // The views of deleted pages go with deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void startPageLoads()
    {
        WebBrowser page;
        // Spy before show, because showing starts the start page's load.
        QSignalSpy finished(engineView(page.view()), &QWebEngineView::loadFinished);
        page.resize(400, 300);
        page.show();
        QVERIFY(finished.wait(kLoadTimeoutMs));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(engineView(page.view())->url(), QUrl(QStringLiteral("about:blank")));
        // Nothing was asked for, so loadedUrl stays empty even though the view shows about:blank.
        QCOMPARE(page.loadedUrl(), QString());
    }

    void sameAddressTwiceKeepsShareTextAndPage()
    {
        QtWebBrowser *window = QtWebBrowser::instance();
        WebBrowser *page = window->page();
        const QString url = m_pages.url(QStringLiteral("first"));
        // Both spies are set up before the first showUrl, so its signals are caught.
        QSignalSpy started(engineView(page->view()), &QWebEngineView::loadStarted);
        QSignalSpy finished(engineView(page->view()), &QWebEngineView::loadFinished);

        window->showUrl(url, QStringLiteral("在线文档"), QStringLiteral("分享一"));
        QVERIFY(window->isVisible());
        QVERIFY(hasLabel(window->titleBar(), QStringLiteral("在线文档")));
        // Waits for a finished load and for the view to report the asked address.
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && engineView(page->view())->url() == QUrl(url), kLoadTimeoutMs);
        QCOMPARE(page->loadedUrl(), url);
        QCOMPARE(page->shareText(), QStringLiteral("分享一"));

        window->hide();
        // Clearing the spy leaves only loads started by the second showUrl to count.
        started.clear();
        // Same address with a new title and share text: the title must change, while the page and
        // share text stay.
        window->showUrl(url, QStringLiteral("视频教程"), QStringLiteral("分享二"));
        QVERIFY(window->isVisible());
        QVERIFY(hasLabel(window->titleBar(), QStringLiteral("视频教程")));
        // With no load expected there is no signal to wait for, so a fixed pause gives a wrongly
        // started load time to show.
        QTest::qWait(300);
        QCOMPARE(started.count(), 0);
        QCOMPARE(page->shareText(), QStringLiteral("分享一"));
        QCOMPARE(page->loadedUrl(), url);
    }

    void refusedAddressReplacesShareTextOnly_data()
    {
        QTest::addColumn<QString>("url");
        // Each row must be refused: an unclosed host bracket, a script address, a local file and
        // an address without a scheme.
        QTest::newRow("no address") << "http://[::1";
        QTest::newRow("script") << "javascript:document.title='x'";
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("no scheme") << "www.example.invalid/doc";
    }

    void refusedAddressReplacesShareTextOnly()
    {
        QFETCH(QString, url);
        WebBrowser page;
        const QString kept = m_pages.url(QStringLiteral("kept"));
        // A loaded page first, so the test can see that a refused address leaves it in place.
        QVERIFY(loadAndWait(page, kept, QStringLiteral("旧的")));
        QSignalSpy started(engineView(page.view()), &QWebEngineView::loadStarted);

        page.loadUrl(url, QStringLiteral("新的"));
        // The tip and the new share text are checked straight after loadUrl, with no waiting.
        QCOMPARE(QtMessageTip::instance()->text(), kUrlParseErrorTip);
        QCOMPARE(page.shareText(), QStringLiteral("新的"));
        QCOMPARE(page.loadedUrl(), kept);
        QTest::qWait(200);
        // The share text changed, but no load started and the view still shows the kept page.
        QCOMPARE(started.count(), 0);
        QCOMPARE(engineView(page.view())->url(), QUrl(kept));
    }

    // The GitHub button of a project whose address is refused (git://): the
    // window stays as it was, shown or hidden, with its title, page and
    // share text, and the tip shows above everything, where the user looks.
    void refusedAddressLeavesTheWindow_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("window shown") << true;
        QTest::newRow("window closed") << false;
    }
    void refusedAddressLeavesTheWindow()
    {
        QFETCH(bool, shown);
        QWidget mainWindow;
        mainWindow.setGeometry(0, 0, 1024, 600);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        // The tip is told about a real, exposed main window, as in the program.
        QtMessageTip::instance()->setMainWidget(&mainWindow);

        QtWebBrowser *window = QtWebBrowser::instance();
        WebBrowser *page = window->page();
        const QString kept = m_pages.url(QStringLiteral("kept"));
        QSignalSpy finished(engineView(page->view()), &QWebEngineView::loadFinished);
        window->showUrl(kept, QStringLiteral("Gitee"), QStringLiteral("分享"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kLoadTimeoutMs);
        // Hidden only after the first page has finished loading, so the hidden case starts from a
        // loaded page.
        if (!shown)
            window->hide();

        // A git address is refused; the empty share text must not replace the kept one.
        window->showUrl(QStringLiteral("git://127.0.0.1:9418/astrel/sdk.git"), QStringLiteral("Github"), QString());
        QtMessageTip *tip = QtMessageTip::instance();
        QCOMPARE(tip->text(), kUrlParseErrorTip);
        QVERIFY(tip->isVisible());
        QCOMPARE(window->isVisible(), shown);
        QVERIFY(hasLabel(window->titleBar(), QStringLiteral("Gitee")));
        QVERIFY(!hasLabel(window->titleBar(), QStringLiteral("Github")));
        QCOMPARE(page->loadedUrl(), kept);
        QCOMPARE(page->shareText(), QStringLiteral("分享"));
        QCOMPARE(engineView(page->view())->url(), QUrl(kept));
        // The display's own stacking: the tip lies above the browser window.
        QTRY_VERIFY(stackingIndex(quint32(tip->winId())) > stackingIndex(quint32(window->winId())));
        // Hidden so the tip does not stay visible into later tests.
        tip->hide();
    }

    void systemWebView_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handedOver");
        // Only http and https addresses with a host are expected to go to the desktop; the other
        // rows expect the parse-error tip.
        QTest::newRow("https goes to the desktop") << "https://example.invalid/doc?id=1" << true;
        QTest::newRow("http goes to the desktop") << "http://example.invalid/" << true;
        QTest::newRow("a local file stays in") << "file:///etc/passwd" << false;
        QTest::newRow("ftp stays in") << "ftp://example.invalid/x" << false;
        QTest::newRow("mail stays in") << "mailto:someone@example.invalid" << false;
        QTest::newRow("no address") << "http://[::1" << false;
        QTest::newRow("no host") << "https:///path" << false;
    }

    // Through the window's showUrl, as the help and sign-in pages call it.
    void systemWebView()
    {
        QFETCH(QString, url);
        QFETCH(bool, handedOver);
        QtWebBrowser *window = QtWebBrowser::instance();
        g_systemWebView = true;
        // Empties the tip's text, so handed-over rows can check that no tip text appeared.
        QtMessageTip::instance()->showMessage(QString(), 0);

        window->showUrl(url, QStringLiteral("不用的标题"), QStringLiteral("不用的分享"));
        // In every row, the window neither shows nor takes the title, share text or address.
        QVERIFY(!window->isVisible());
        QVERIFY(!hasLabel(window->titleBar(), QStringLiteral("不用的标题")));
        QCOMPARE(window->page()->shareText(), QString());
        QCOMPARE(window->page()->loadedUrl(), QString());
        if (handedOver) {
            // Exactly one address, equal to the one asked for.
            QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(url)});
            QCOMPARE(QtMessageTip::instance()->text(), QString());
        } else {
            QVERIFY(m_catcher.urls.isEmpty());
            QCOMPARE(QtMessageTip::instance()->text(), kUrlParseErrorTip);
        }
    }

    void openWithSystemWebViewMakesNoWindow()
    {
        g_systemWebView = true;
        QtWebBrowser::open(QStringLiteral("https://example.invalid/"), QString(), QString());
        QCOMPARE(m_catcher.urls.size(), 1);
        // Opening through the system web view must not create a browser window as a side effect.
        QCOMPARE(existingBrowserWindow(), nullptr);
    }

    void copyLinkAndShareButtons()
    {
        WebBrowser page;
        // Before any address was accepted the copied link is empty.
        toolButton(page, WebBrowser::CopyLink)->click();
        QCOMPARE(QApplication::clipboard()->text(), QString());
        // The copy tip appears even though the copied link is empty.
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("链接已复制到粘贴板"));

        QApplication::clipboard()->setText(QStringLiteral("before"));
        // Share with no share text leaves the clipboard's "before" in place and shows a different
        // tip.
        toolButton(page, WebBrowser::Share)->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("当前无要分享的信息！"));

        const QString url = m_pages.url(QStringLiteral("shared"));
        // The share text keeps its line break when copied.
        QVERIFY(loadAndWait(page, url, QStringLiteral("资料分享:\n链接：x")));
        toolButton(page, WebBrowser::CopyLink)->click();
        QCOMPARE(QApplication::clipboard()->text(), url);
        toolButton(page, WebBrowser::Share)->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("资料分享:\n链接：x"));
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("分享内容已复制到粘贴板"));
    }

    // "Open in browser" takes the address the view shows now, not the one asked for.
    void openInBrowserButton()
    {
        WebBrowser page;
        QSignalSpy finished(engineView(page.view()), &QWebEngineView::loadFinished);
        QVERIFY(finished.wait(kLoadTimeoutMs)); // the start page, about:blank
        toolButton(page, WebBrowser::OpenInBrowser)->click();
        QVERIFY(m_catcher.urls.isEmpty());
        // The start page, about:blank, is refused and shows the parse-error tip.
        QCOMPARE(QtMessageTip::instance()->text(), kUrlParseErrorTip);

        const QString asked = m_pages.url(QStringLiteral("asked"));
        QVERIFY(loadAndWait(page, asked, QString()));
        const QString shown = m_pages.url(QStringLiteral("shown"));
        engineView(page.view())->load(QUrl(shown)); // as if the user followed a link
        // currentUrl follows the view, while loadedUrl keeps the address asked for.
        QTRY_COMPARE_WITH_TIMEOUT(page.currentUrl(), QUrl(shown), kLoadTimeoutMs);
        toolButton(page, WebBrowser::OpenInBrowser)->click();
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(shown)});
        QCOMPARE(page.loadedUrl(), asked);
    }

    void hiddenPageIsMuted()
    {
        WebBrowser page;
        page.show();
        // Muting follows visibility in both directions.
        QVERIFY(!engineView(page.view())->page()->isAudioMuted());
        page.hide();
        QVERIFY(engineView(page.view())->page()->isAudioMuted());
        page.show();
        QVERIFY(!engineView(page.view())->page()->isAudioMuted());
    }

    // A page's request for a new tab opens in the same view, and only the
    // web address under the pointer: never a script's own target, a local
    // file or a script address the page happened to have under the pointer.
    void newTabOnlyForHoveredWebLink_data()
    {
        // The loopback row's address is built at run time, since the server's port is known only
        // then.
        QTest::addColumn<QString>("hovered"); // "loopback" for a page of the test's server
        QTest::addColumn<bool>("loads");
        QTest::newRow("a web link under the pointer") << "loopback" << true;
        QTest::newRow("nothing under the pointer") << "" << false;
        QTest::newRow("a local file under the pointer") << "file:///etc/hostname" << false;
        QTest::newRow("an ftp address under the pointer") << "ftp://127.0.0.1/file" << false;
        QTest::newRow("a custom scheme under the pointer") << "korvan-test://open" << false;
    }
    void newTabOnlyForHoveredWebLink()
    {
        QFETCH(QString, hovered);
        QFETCH(bool, loads);
        if (hovered == QLatin1String("loopback"))
            hovered = m_pages.url(QStringLiteral("hovered"));
        CountingView view;
        view.resize(400, 300);
        view.show();
        const QUrl first(m_pages.url(QStringLiteral("tab")));
        QSignalSpy firstLoad(&view, &QWebEngineView::loadFinished);
        // The first page's address is the baseline that requestedUrl must keep in the rows that
        // load nothing.
        view.load(first);
        QVERIFY(firstLoad.wait(kLoadTimeoutMs));

        // The signal is emitted by hand, as the engine would when the pointer is over a link, and
        // the view records the address.
        emit view.page()->linkHovered(hovered);
        QCOMPARE(view.hoveredLink(), hovered);
        QSignalSpy finished(&view, &QWebEngineView::loadFinished);
        // A script asks for a new tab whose own target is about:blank; only the hovered address
        // may be loaded.
        view.page()->runJavaScript(QStringLiteral("window.open('about:blank', '_blank');"));
        // Each row waits for the request itself, so the rows that load nothing are not checked
        // before it arrives.
        QTRY_COMPARE_WITH_TIMEOUT(view.requests, 1, kLoadTimeoutMs);
        if (loads) {
            // The hovered address becomes the page's requested address as soon as the load is
            // asked for.
            QCOMPARE(view.page()->requestedUrl(), QUrl(hovered));
            QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kLoadTimeoutMs);
            QCOMPARE(view.url(), QUrl(hovered));
        } else {
            // A load, had one been asked for, would have changed the requested address at once.
            QCOMPARE(view.page()->requestedUrl(), first);
            QVERIFY(finished.isEmpty());
        }
    }
};

KORVAN_WEBENGINE_TEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
