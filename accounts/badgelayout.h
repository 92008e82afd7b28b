#pragma once

#include <QRect>

// The user badge's geometry, apart from the widget so that it can be checked
// without a display.
namespace BadgeLayout {

inline constexpr int kWidth = 100;  // preferred size
inline constexpr int kHeight = 26;
inline constexpr int kMinWidth = 60;
// Room beside the text for the glyph and the margins once the text is wide.
inline constexpr int kGlyphRoom = 40;
inline constexpr int kGlyphPixelSize = 18;
inline constexpr int kTextPixelSize = 13;

// The badge's minimum width for a text `advance` pixels wide: 60 while the
// text is narrower than 60 pixels, else the advance plus 40 (59 gives 60, 60
// gives 100).
int minimumWidth(int advance);

// The square the glyph is centred in: (0, 0, h, h).
QRect glyphRect(const QSize &badge);
// Where the text goes: from 5 pixels right of the glyph square to 5 pixels
// before the right edge, the badge's full height.
QRect textRect(const QSize &badge);

} // namespace BadgeLayout
