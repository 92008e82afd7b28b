#pragma once

// Colours that more than one part of the program paints with, so that they
// match everywhere. A colour used in one place only stays a named constant
// beside its code. The accent is not here: it is the user's choice
// (g_highlightColor, default kDefaultHighlightColor in appenvironment.h).
namespace Palette {

inline constexpr char kWhite[] = "#ffffff";
inline constexpr char kText[] = "#f2f2f2";          // normal text on dark panels (g_textColor)
inline constexpr char kDimText[] = "#999999";       // secondary text, dimmed glyphs, empty texts
inline constexpr char kMutedText[] = "#aaaaaa";     // signed-out badge glyph, copy hints
inline constexpr char kPanel[] = "#252526";         // left panel, rows, toasts, dialog fill
inline constexpr char kSurface[] = "#323232";       // trees, blocks, splitter, status boxes
inline constexpr char kLogFill[] = "#3c3c3c";       // task log areas
inline constexpr char kLightBar[] = "#e6e6e6";      // light button bars of small dialogs
inline constexpr char kSuccessGreen[] = "#34c388";  // fixed success colour (does not follow the accent)
inline constexpr char kAlertRed[] = "#ff0000";      // failed tasks, what a deletion would remove

} // namespace Palette
