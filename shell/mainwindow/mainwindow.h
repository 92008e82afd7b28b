#pragma once

#include "qtmainwindow.h"

#include <QJsonValue>
#include <QStringList>
#include <QSystemTrayIcon>

class DownloadWidget;
class ProductWidget;
class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QtAddressBar;
class QtMessageTip;
class QtRepoCmd;
class QtRepoDialog;
class QtSqliteManager;
class QtTitleBar;
class QtTreeWidget;
class QtTreeWidgetItem;
class QtWebBrowser;
class UserManagerWidget;

// The program's main window: a title bar with the user badge and the
// settings and help buttons; on the left the product tree of the catalogue
// and the "下载列表" button; on the right the address bar, the product view
// and the bar of three web links. It owns the repository command runner and
// the manifest sync dialog, makes the download window (a separate top-level
// window) and wires the catalogue, download and address-bar signals together.
//
// The "设置" button opens the settings menu; the notification-area icon has
// a menu of its own, and its double click brings the window back (its click,
// on a StatusNotifierItem tray, which reports no double click). Every menu
// entry acts at once on the settings globals and config.ini.
//
// 100 ms after construction (once the event loop runs) the start slot signs
// the last user in again, optionally syncs the manifest and loads the
// catalogue. Destroying the window ends a running repository command with its
// git children and joins every worker thread before the objects go.
class MainWindow : public QtMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static constexpr int kStartDelayMs = 100;
    static constexpr int kLeftPanelMinWidth = 190;
    static constexpr int kLinkBarHeight = 30;
    static constexpr int kBusyTipMs = 2000;
    // The address bar shows this over search results.
    static constexpr char kSearchResultsTitle[] = "搜索结果";
    static constexpr char kBusyTip[] = "当前程序正在执行命令，请稍后在试...";
    static constexpr char kHelpPath[] = "/p/zqd-class/wiki/Home";
    static constexpr char kHelpTitle[] = "在线帮助";
    static constexpr char kColourDialogTitle[] = "颜色高亮设置";
    static constexpr char kEmailCopiedTip[] = "邮箱地址已复制！";
    static constexpr int kEmailCopiedTipMs = 2000;
    static constexpr char kTrayIconPath[] = ":/resources/images/app_logo_50.png";

    // Writes (on) or removes (off) the entry that starts the program with
    // the desktop session; the script it runs is left as it is.
    static void setAutoStart(bool on);

private slots:
    // Every entry of the settings and tray menus, by its text; entries it
    // does not know do nothing.
    void SltActionTrigger(QAction *action);
    void SltActionUpManifestTrigger(QAction *action);
    void SltActionAutoStartTrigger(QAction *action);
    // A double click brings the window back (the activation sequence); on a
    // StatusNotifierItem tray, which reports every click as Trigger, a click
    // does. Every other activation is left to the toolkit.
    void SltSystemTrayIconClicked(QSystemTrayIcon::ActivationReason reason);
    void SltInitApp();
    void SltResourceListClicked(QtTreeWidgetItem *item);
    void SltAddressBarClicked(int index);
    void SltSearchFromGroup(QString text);
    void SltDownloadResources(QStringList strGroups);
    void SltShowDownloadingList();
    void SltShowHelp();
    // The title bar's close button: quits when QuitApp is set or when the
    // desktop has no notification area (a hidden window without a tray icon
    // could never be brought back); otherwise hides the window to the tray.
    void closeApp();

protected:
    // A close asked for by the window manager (Alt+F4, the taskbar's close)
    // follows the close button's rule; one from the program just closes.
    void closeEvent(QCloseEvent *event) override;

private:
    // The close button's rule: quit, rather than hide to the tray.
    static bool closeQuits();
    void initLayout();
    void initTitleButtons();
    // The settings menu of the "设置" button, empty until it first opens.
    void initSettingsMenu(QPushButton *settingsButton);
    // Puts the settings menu's entries in, the first time it opens.
    void fillSettingsMenu(QMenu *menu);
    // The notification-area icon with its menu.
    void initTray();
    // A submenu of two checkable entries in an exclusive group; the entry
    // firstTicked says which one starts ticked.
    QActionGroup *addChoice(QMenu *menu, const char *title, const char *first, const char *second, bool firstTicked);
    // The "联系我们" submenu; the settings menu's also has the e-mail entry.
    void addContactMenu(QMenu *menu, bool withEmail);
    void chooseColour();
    QWidget *initLinkBar(QWidget *parent);

    // Reads every catalogue file into the product tree afresh and shows the
    // first product of the first category.
    void loadProductGroups();
    // One catalogue file as the category row id; nothing for a file that
    // gives no category.
    // False when the file gives no category (the reader logs why).
    bool loadProductFile(int id, QString path);
    // The address bar shows category and product, and the product view the
    // product. Takes copies (by value, never references into a tree row): the
    // view pauses delivering events while it lists the product's first group,
    // and the tree may be reloaded meanwhile.
    void showProduct(int productId, QString productName, QJsonValue product);
    QString catalogueDirPath() const;
    // Built the first time they are needed, not with the window, which
    // shows the same without them: the manifest sync dialog (with its
    // connections to the runner) and the download window (with the runner's
    // and the product view's).
    QtRepoDialog *syncDialog();
    DownloadWidget *downloads();

    QtTitleBar *titleBar = nullptr;
    UserManagerWidget *userManager = nullptr;
    QtTreeWidget *productTree = nullptr;
    QtAddressBar *addressBar = nullptr;
    ProductWidget *productWidget = nullptr;
    DownloadWidget *downloadWidget = nullptr;
    QtRepoDialog *repoDialog = nullptr;
    QtRepoCmd *repoCmd = nullptr;
    QtWebBrowser *webBrowser = nullptr;
    QtMessageTip *messageTip = nullptr;
    QtSqliteManager *sqliteManager = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    // The tray icon is a StatusNotifierItem (TrayProtocol), decided when it is made.
    bool m_statusNotifierTray = false;
};
