#pragma once

// What the uninstaller sets on its application object before its window is
// made: the UTF-8 locale codec, the stand-ins for the Windows interface font
// that the form names, and Qt's Chinese texts, so that the standard question
// box answers "是" and "否" like the rest of the window.
void prepareUninstallerApplication();
