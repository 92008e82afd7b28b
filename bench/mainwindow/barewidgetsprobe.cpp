// A bare Qt Widgets program for bench_startup: shows one 1024 x 600 window and
// prints "first-paint" (with its processor time) when it is first painted, then quits; with --stay it
// runs on until standard input is closed, to be measured at rest.
//
// Built a second time as bare_webengine_probe, linked with Qt WebEngine but
// never touching it: what loading the engine's libraries alone costs.
#include "processcputime.h"
#include "quitoninputclosed.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

#ifdef KORVAN_LINK_WEBENGINE
#include <QWebEngineView>
#endif

namespace {
class Window : public QWidget
{
public:
    explicit Window(bool stay)
        : m_stay(stay)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_painted)
            return;
        m_painted = true;
        printFirstPaint();
        if (!m_stay)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

private:
    const bool m_stay;
    bool m_painted = false;
};
} // namespace

int main(int argc, char *argv[])
{
#ifdef KORVAN_LINK_WEBENGINE
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
#endif
    QApplication app(argc, argv);
#ifdef KORVAN_LINK_WEBENGINE
    // A use the linker keeps; the program never passes this.
    if (app.arguments().contains(QStringLiteral("--print-engine-class")))
        std::puts(QWebEngineView::staticMetaObject.className());
#endif
    const bool stay = app.arguments().contains(QStringLiteral("--stay"));
    if (stay)
        quitOnInputClosed();
    Window window(stay);
    window.resize(1024, 600);
    window.show();
    return app.exec();
}
