/*
 * Names the icon font's code points as constants and pairs each with the glyph's name inside the
 * font in kNamed; kAll takes the bare list of code points from kNamed at compile time. All 50
 * values lie in Unicode's Private Use Area (U+E000 to U+F8FF), so they stand for no standard
 * character and show as icons only when set in this font. Adding a glyph takes a constant and an
 * entry in kNamed at its sorted place; kAll follows by itself.
 */
#pragma once

#include <QChar>

#include <array>
#include <cstddef>
#include <iterator>

// Code points of the icon font "iconfont" (resources/fonts/iconfont.ttf).
// kNamed gives the name each glyph carries inside the font.
namespace Glyph {
// Each value must be the code point the font file gives the glyph; a value the font lacks draws no
// icon from it.
inline constexpr char16_t WeChat = 0xE600;
inline constexpr char16_t Url = 0xE603;
inline constexpr char16_t IconTest = 0xE604;
inline constexpr char16_t GitHub = 0xE605;
inline constexpr char16_t Next = 0xE606;
inline constexpr char16_t Minimize = 0xE607;
inline constexpr char16_t Question = 0xE609;
inline constexpr char16_t SettingCopy = 0xE60A;
inline constexpr char16_t Back = 0xE60C;
inline constexpr char16_t Maximize = 0xE60D;
inline constexpr char16_t Exit = 0xE610;
inline constexpr char16_t Pin = 0xE612;
inline constexpr char16_t Info = 0xE614;
inline constexpr char16_t Delete2 = 0xE618;
inline constexpr char16_t QQ = 0xE621;
inline constexpr char16_t Warn = 0xE622;
inline constexpr char16_t User = 0xE62A;
inline constexpr char16_t User1 = 0xE62C;
inline constexpr char16_t Folder = 0xE630;
inline constexpr char16_t Settings = 0xE63B;
inline constexpr char16_t CheckBox = 0xE63E;
inline constexpr char16_t RadioChecked = 0xE645;
inline constexpr char16_t Browser = 0xE648;
inline constexpr char16_t Search = 0xE653;
inline constexpr char16_t Restore = 0xE65B;
// Beside a collapsed tree row, so it points right, at the row.
inline constexpr char16_t ArrowDown = 0xE65C;
inline constexpr char16_t Share1 = 0xE660;
inline constexpr char16_t CheckBoxUnchecked = 0xE661;
inline constexpr char16_t Help = 0xE662;
inline constexpr char16_t Url1 = 0xE665;
inline constexpr char16_t Delete = 0xE66B;
inline constexpr char16_t Skin = 0xE677;
inline constexpr char16_t Refresh = 0xE684;
inline constexpr char16_t WrongQuestion = 0xE687;
inline constexpr char16_t Close = 0xE68B;
inline constexpr char16_t ArrowDownRounded = 0xE68D;
inline constexpr char16_t Rocket = 0xE692;
inline constexpr char16_t RadioUnchecked = 0xE698;
inline constexpr char16_t Info1 = 0xE6AE;
inline constexpr char16_t Share = 0xE6B8;
inline constexpr char16_t Update = 0xE6CA;
inline constexpr char16_t Gitee = 0xE6D6;
inline constexpr char16_t Prev = 0xE6FC;
inline constexpr char16_t Retry = 0xE6FE;
inline constexpr char16_t UpdatedAt = 0xE70D;
inline constexpr char16_t ShareArrow = 0xE71D;
inline constexpr char16_t List = 0xE7B0;
inline constexpr char16_t StLink = 0xE821;
inline constexpr char16_t Download = 0xE90B;
// The highest code point, so it closes kNamed.
inline constexpr char16_t CheckBoxChecked = 0xEA73;

// A plain aggregate of a code point and a string literal, so kNamed can be a constexpr array.
struct NamedGlyph {
    char16_t code;
    const char *name; // the glyph's name inside the font
};

// Every glyph of the font, in ascending code point order.
inline constexpr NamedGlyph kNamed[] = {
    {WeChat, "xiangmulan-weixinhao"},
    {Url, "url"},
    {IconTest, "icon-test"},
    {GitHub, "GitHub"},
    {Next, "next"},
    {Minimize, "min"},
    {Question, "question"},
    {SettingCopy, "setting-copy-copy"},
    {Back, "back"},
    {Maximize, "zuidahua1"},
    {Exit, "exit"},
    {Pin, "thumb-tack"},
    {Info, "info"},
    {Delete2, "el-icon-delete2"},
    {QQ, "QQ"},
    {Warn, "warn"},
    {User, "user"},
    {User1, "user1"},
    {Folder, "Folder"},
    {Settings, "set"},
    {CheckBox, "checkbox"},
    {RadioChecked, "danxuankuang1"},
    {Browser, "browser"},
    {Search, "search"},
    {Restore, "zuidahua2"},
    {ArrowDown, "arrow-down"},
    {Share1, "share1"},
    {CheckBoxUnchecked, "checkbox1"},
    {Help, "helpbangzhu"},
    {Url1, "url1"},
    {Delete, "shanchu1"},
    {Skin, "skin"},
    {Refresh, "et-refresh"},
    {WrongQuestion, "wrongquestion"},
    {Close, "searchclose"},
    {ArrowDownRounded, "Icon-KeyboardArrow-Down-Rounded"},
    {Rocket, "huojian"},
    {RadioUnchecked, "danxuankuang"},
    {Info1, "info1"},
    {Share, "Share"},
    {Update, "update"},
    {Gitee, "gitee"},
    {Prev, "prev"},
    {Retry, "zhongshi"},
    {UpdatedAt, "updatedat"},
    {ShareArrow, "sharearrow"},
    {List, "list"},
    {StLink, "st-link"},
    {Download, "download"},
    {CheckBoxChecked, "checkbox2"},
};

// Every code point above, in ascending order.
inline constexpr auto kAll = [] {
    // std::size(kNamed) fixes the length at compile time, and the lambda, run at once, lets a loop
    // fill a constexpr array.
    std::array<char16_t, std::size(kNamed)> codes{};
    // Codes are copied in kNamed's order, so kAll is ascending exactly as long as kNamed is.
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = kNamed[i].code;
    return codes;
}();
} // namespace Glyph
