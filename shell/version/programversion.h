#pragma once

#include <QString>

// The main program's version, dotted ("1.0.2.6"), as its build declares it.
//
// It lives alone in one translation unit (programversion.cpp), built once per
// version: korvan_version with the project's version, which korvan_shell
// brings to every program and test, and korvan_version_next with the
// version after it, for the local demo's update. A program that links
// korvan_version_next itself (an object library, so its definition is always
// taken) carries that version with every other object of the build unchanged.
QString applicationVersionText();

// The marker that precedes the version in the program's bytes, what(1)
// style: "@(#)Korvan 1.0.2.6" can be found in an executable without running it.
#define KORVAN_VERSION_MARKER "@(#)Korvan "
inline constexpr char kVersionMarker[] = KORVAN_VERSION_MARKER;
