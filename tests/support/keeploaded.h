#pragma once

#include <QtGlobal>

#include <dlfcn.h>
#include <cstdlib>

// Under the sanitizers (cmake/KorvanTest.cmake sets KORVAN_TEST_KEEP_LOADED):
// Mesa's software GL driver, which the web views and the widgets' shared GL
// context bring in, is unloaded when the display closes, before the leak
// check runs, and with it the libraries only it uses (libsensors, libdrm's
// drivers, libelf, libpciaccess). The blocks they still held then look
// leaked, and with their code gone no suppression can name them ("<unknown
// module>"). Loaded here for good, the driver and what it holds stay in
// reach. Called first in main() by every test program and by the programs
// the tests start under a display (the environment is inherited).
inline void korvanKeepTestLibraryLoaded()
{
    const char *path = std::getenv("KORVAN_TEST_KEEP_LOADED");
    if (path && *path && !dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE))
        qFatal("cannot load %s: %s", path, dlerror());
}
