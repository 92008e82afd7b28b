#pragma once

// What the uninstaller sets on its application object before its window is
// made: the UTF-8 locale codec and the stand-ins for the Windows interface
// font that the form names. No translations are loaded: the standard
// question box shows the toolkit's own button texts.
void prepareUninstallerApplication();
