#pragma once

#include <QString>
#include <QUrl>

// The entries of the main window's settings menu and tray menu, and what each
// one does. Entries are told apart by their display text, as the menus were
// always dispatched: every text lives here once and both the menus and the
// dispatch read it from here.
namespace MenuText {
// Submenus of the settings menu.
inline constexpr char kUpdateManifest[] = "自动更新资料清单";
inline constexpr char kShareSettings[] = "资源分享设置";
inline constexpr char kBrowserSettings[] = "浏览器设置";
inline constexpr char kAutoStart[] = "开机启动";
inline constexpr char kOnClose[] = "关闭面板时";
inline constexpr char kContactUs[] = "联系我们";
// Entries of the on/off submenus; the dispatch table leaves them alone.
inline constexpr char kOpen[] = "打开";
inline constexpr char kClose[] = "关闭";
inline constexpr char kSwitchOn[] = "开启";
// Entries with an action.
inline constexpr char kShareBoth[] = "同时分享Gitee和Github";
inline constexpr char kShareGiteeOnly[] = "只分享Gitee资源";
inline constexpr char kSystemBrowser[] = "使用系统浏览器";
inline constexpr char kBuiltInBrowser[] = "使用内置浏览器";
inline constexpr char kHideOnClose[] = "隐藏到任务栏通知区域,不退出程序";
inline constexpr char kQuitOnClose[] = "退出程序";
inline constexpr char kColours[] = "颜色配置";
inline constexpr char kCheckUpdate[] = "检查更新";
inline constexpr char kFeedback[] = "问题反馈";
inline constexpr char kForum[] = "官方论坛";
inline constexpr char kShop[] = "官方天猫";
inline constexpr char kWebSite[] = "官方网站";
// Followed by the contact address in the menu.
inline constexpr char kEmail[] = "邮箱:";
// What the e-mail and the hide-on-close entries are recognised by.
inline constexpr char kEmailWord[] = "邮箱";
inline constexpr char kHideWord[] = "隐藏到任务栏通知区域";
inline constexpr char kHelp[] = "帮助";
inline constexpr char kQuit[] = "退出";
} // namespace MenuText

enum class MenuCommand {
    None,
    OpenForum,
    OpenShop,
    OpenWebSite,
    CopyEmail,
    CheckUpdate,
    ShareBoth,
    ShareGiteeOnly,
    UseSystemBrowser,
    UseBuiltInBrowser,
    HideOnClose,
    QuitOnClose,
    ChooseColour,
    OpenFeedback,
    ShowHelp,
    Quit,
};

// The command of a menu entry's text: the first entry of the table that
// matches, by exact comparison or, for the e-mail entry ("邮箱") and the
// hide-on-close entry ("隐藏到任务栏通知区域"), by a case-sensitive search.
// Texts it does not know ("打开", "关闭", "开启", submenu titles) give None.
MenuCommand menuCommandFor(const QString &text);

// The web address an opening command goes to, from the deployment's hosts:
// the forum and the web site as "https://" + host (the desktop's URL opener
// does not turn a bare host name into a web address), the shop as
// "https://" + host, the feedback thread on the forum. Empty for every other
// command.
QUrl menuCommandUrl(MenuCommand command);

// The settings menu's e-mail entry: "邮箱:" followed by the contact address.
QString emailEntryText();

// The path of the feedback thread on the forum.
inline constexpr char kFeedbackPath[] = "/thread-29762-1-1.html";
