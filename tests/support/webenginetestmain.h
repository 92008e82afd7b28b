#pragma once

#include <QApplication>
#include <QtTest>

#include <dlfcn.h>
#include <cstdlib>

// Under the sanitizers (cmake/KorvanTest.cmake sets KORVAN_TEST_KEEP_LOADED):
// Mesa's software GL driver, which the web views bring in, is unloaded when
// the display closes, before the leak check runs. The blocks it still held
// then look leaked, and with their code gone no suppression can name them.
// Loaded here for good, the driver and what it holds stay in reach.
inline void korvanKeepTestLibraryLoaded()
{
    const char *path = std::getenv("KORVAN_TEST_KEEP_LOADED");
    if (path && *path && !dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE))
        qFatal("cannot load %s: %s", path, dlerror());
}

// main() for tests that create web views. Qt WebEngine shares its GL
// contexts with the widgets, which must be asked for before the application
// object exists; QTEST_MAIN cannot do that. The tests run under xvfb-run
// (korvan_add_test ... WEBENGINE) and load nothing beyond about:blank, data:
// addresses and loopback.
#define KORVAN_WEBENGINE_TEST_MAIN(TestObject)                               \
    int main(int argc, char *argv[])                                         \
    {                                                                        \
        korvanKeepTestLibraryLoaded();                                       \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);    \
        QApplication app(argc, argv);                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                             \
        TestObject test;                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                           \
        return QTest::qExec(&test, argc, argv);                              \
    }
