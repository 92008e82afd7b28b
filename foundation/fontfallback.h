#pragma once

#include <QFont>

// The interface font "Microsoft YaHei" is a Windows font. Where it is missing,
// Qt is told to use a CJK font that Debian packages (WenQuanYi Micro Hei, then
// Noto Sans CJK), so Chinese text renders in one consistent face. The family
// name in the style sheet and the application font stays "Microsoft YaHei".
void installFontFallbacks();

// How the interface's glyphs (text and icon font) are fitted to the pixel
// grid. Outside Windows: not at all, as Qt itself renders whenever it scales
// the interface, and as WenQuanYi Micro Hei's own fontconfig rule asks (Qt
// reads only the desktop's hint style, and hinted every glyph of it with
// the light auto-hinter, loading each glyph twice: a tenth of the work
// before the main window's first paint). Windows keeps its own.
QFont::HintingPreference interfaceHinting();
