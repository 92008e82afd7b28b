#pragma once

#include <QChar>

// Code points of the icon font "iconfont" (resources/fonts/iconfont.ttf).
// The comment names the glyph as it is called inside the font.
namespace Glyph {
inline constexpr char16_t WeChat = 0xE600;          // xiangmulan-weixinhao
inline constexpr char16_t Url = 0xE603;             // url
inline constexpr char16_t IconTest = 0xE604;        // icon-test
inline constexpr char16_t GitHub = 0xE605;          // GitHub
inline constexpr char16_t Next = 0xE606;            // next
inline constexpr char16_t Minimize = 0xE607;        // min
inline constexpr char16_t Question = 0xE609;        // question
inline constexpr char16_t SettingCopy = 0xE60A;     // setting-copy-copy
inline constexpr char16_t Back = 0xE60C;            // back
inline constexpr char16_t Maximize = 0xE60D;        // zuidahua1
inline constexpr char16_t Exit = 0xE610;            // exit
inline constexpr char16_t Pin = 0xE612;             // thumb-tack
inline constexpr char16_t Info = 0xE614;            // info
inline constexpr char16_t Delete2 = 0xE618;         // el-icon-delete2
inline constexpr char16_t QQ = 0xE621;              // QQ
inline constexpr char16_t Warn = 0xE622;            // warn
inline constexpr char16_t User = 0xE62A;            // user
inline constexpr char16_t User1 = 0xE62C;           // user1
inline constexpr char16_t Folder = 0xE630;          // Folder
inline constexpr char16_t Settings = 0xE63B;        // set
inline constexpr char16_t CheckBox = 0xE63E;        // checkbox
inline constexpr char16_t RadioChecked = 0xE645;    // danxuankuang1
inline constexpr char16_t Browser = 0xE648;         // browser
inline constexpr char16_t Search = 0xE653;          // search
inline constexpr char16_t Restore = 0xE65B;         // zuidahua2
inline constexpr char16_t ArrowDown = 0xE65C;       // arrow-down
inline constexpr char16_t Share1 = 0xE660;          // share1
inline constexpr char16_t CheckBoxUnchecked = 0xE661; // checkbox1
inline constexpr char16_t Help = 0xE662;            // helpbangzhu
inline constexpr char16_t Url1 = 0xE665;            // url1
inline constexpr char16_t Delete = 0xE66B;          // shanchu1
inline constexpr char16_t Skin = 0xE677;            // skin
inline constexpr char16_t Refresh = 0xE684;         // et-refresh
inline constexpr char16_t WrongQuestion = 0xE687;   // wrongquestion
inline constexpr char16_t Close = 0xE68B;           // searchclose
inline constexpr char16_t ArrowDownRounded = 0xE68D; // Icon-KeyboardArrow-Down-Rounded
inline constexpr char16_t Rocket = 0xE692;          // huojian
inline constexpr char16_t RadioUnchecked = 0xE698;  // danxuankuang
inline constexpr char16_t Info1 = 0xE6AE;           // info1
inline constexpr char16_t Share = 0xE6B8;           // Share
inline constexpr char16_t Update = 0xE6CA;          // update
inline constexpr char16_t Gitee = 0xE6D6;           // gitee
inline constexpr char16_t Prev = 0xE6FC;            // prev
inline constexpr char16_t Retry = 0xE6FE;           // zhongshi
inline constexpr char16_t UpdatedAt = 0xE70D;       // updatedat
inline constexpr char16_t ShareArrow = 0xE71D;      // sharearrow
inline constexpr char16_t List = 0xE7B0;            // list
inline constexpr char16_t StLink = 0xE821;          // st-link
inline constexpr char16_t Download = 0xE90B;        // download
inline constexpr char16_t CheckBoxChecked = 0xEA73; // checkbox2

// Every code point above, in ascending order.
inline constexpr char16_t kAll[] = {
    WeChat, Url, IconTest, GitHub, Next, Minimize, Question, SettingCopy, Back, Maximize,
    Exit, Pin, Info, Delete2, QQ, Warn, User, User1, Folder, Settings,
    CheckBox, RadioChecked, Browser, Search, Restore, ArrowDown, Share1, CheckBoxUnchecked, Help, Url1,
    Delete, Skin, Refresh, WrongQuestion, Close, ArrowDownRounded, Rocket, RadioUnchecked, Info1, Share,
    Update, Gitee, Prev, Retry, UpdatedAt, ShareArrow, List, StLink, Download, CheckBoxChecked,
};
} // namespace Glyph
