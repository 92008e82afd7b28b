#pragma once

// The interface font "Microsoft YaHei" is a Windows font. Where it is missing,
// Qt is told to use a CJK font that Debian packages (WenQuanYi Micro Hei, then
// Noto Sans CJK), so Chinese text renders in one consistent face. The family
// name in the style sheet and the application font stays "Microsoft YaHei".
void installFontFallbacks();
