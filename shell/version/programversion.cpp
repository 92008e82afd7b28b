#include "programversion.h"

#ifndef KORVAN_VERSION_TEXT
#error "KORVAN_VERSION_TEXT is set by the build (shell/CMakeLists.txt)"
#endif

namespace {
// Kept whole in the executable: the version with its marker.
constexpr char kIdentity[] = KORVAN_VERSION_MARKER KORVAN_VERSION_TEXT;
} // namespace

QString applicationVersionText()
{
    return QString::fromLatin1(kIdentity + sizeof(kVersionMarker) - 1);
}
