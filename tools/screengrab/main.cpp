// screengrab OUTPUT.png: saves what the X display shows (the whole screen) as
// a PNG, for the screenshots under docs/. Runs on the display in DISPLAY.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: screengrab OUTPUT.png\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(arguments.at(1), "PNG")) {
        std::fprintf(stderr, "error: cannot grab the screen into %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
