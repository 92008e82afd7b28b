// The main program's start-up without the single-instance guard, for
// bench_startup: prints "first-paint" (with its processor time) when the main window is first painted
// and "catalogue-shown" at the first paint after the catalogue has loaded,
// then quits.
//
//   korvan_startup_probe INSTALLATION [--engine-at-start] [--stay] [--first-paint-only]
//
// It starts as main does: the environment of INSTALLATION (its deploy.ini
// too) and the installation's certificate authorities named.
// --engine-at-start starts the web engine, with its settings, before the
// window is made (for comparison: the program itself starts it with the
// first page). --stay keeps the program running after "catalogue-shown"
// until standard input is closed, to be measured at rest.
// --first-paint-only quits at the first paint (for profilers).
#include "appenvironment.h"
#include "certtrust.h"
#include "mainwindow.h"
#include "processcputime.h"
#include "quitoninputclosed.h"
#include "startup.h"
#include "webengine.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>

namespace {

bool s_catalogueLoaded = false;
QtMessageHandler s_previous = nullptr;

void watchLoad(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("catalogue loaded")))
        s_catalogueLoaded = true;
    else
        s_previous(type, context, message);
}

class PaintWatch : public QObject
{
public:
    PaintWatch(bool stay, bool firstPaintOnly)
        : m_stay(stay)
        , m_firstPaintOnly(firstPaintOnly)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (!m_firstPaint) {
            m_firstPaint = true;
            printFirstPaint();
            if (m_firstPaintOnly)
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        } else if (s_catalogueLoaded && !m_done) {
            m_done = true;
            say("catalogue-shown");
            if (!m_stay)
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        Q_UNUSED(watched)
        return false;
    }

private:
    static void say(const char *what)
    {
        std::puts(what);
        std::fflush(stdout);
    }
    const bool m_stay;
    const bool m_firstPaintOnly;
    bool m_firstPaint = false;
    bool m_done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    setApplicationAttributes();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2)
        return 2;
    const bool stay = arguments.contains(QStringLiteral("--stay"));
    s_previous = qInstallMessageHandler(watchLoad);
    app.setQuitOnLastWindowClosed(false);
    applyApplicationIdentity();
    initAppEnvironment(arguments.at(1));
    CertTrust::trustDeploymentAuthorities(g_appDirPath);
    if (arguments.contains(QStringLiteral("--engine-at-start")) && WebEngine::instance())
        WebEngine::instance()->cookieStore();
    if (stay)
        quitOnInputClosed();

    PaintWatch watch(stay, arguments.contains(QStringLiteral("--first-paint-only")));
    int status = 0;
    {
        MainWindow window;
        // Every widget of the window reports its paints here.
        app.installEventFilter(&watch);
        window.resize(kMainWindowWidth, kMainWindowHeight);
        window.show();
        status = app.exec();
    }
    return status;
}
