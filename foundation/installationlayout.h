#pragma once

// Names inside an installation directory that more than one program of the
// installation uses (the main program, the updater).

// Working folder for downloads, the update package and the update log.
inline constexpr char kTempDirName[] = "temp";
