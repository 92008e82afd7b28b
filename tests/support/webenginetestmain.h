#pragma once

#include "keeploaded.h"

#include <QApplication>
#include <QtTest>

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
