/*
 * Builds and runs the main window. The title bar holds the user, settings and help buttons. A
 * splitter holds the product tree and the download-list button on the left, and the address bar,
 * product view and link bar on the right. A tray icon has its own menu. Both menus send triggered
 * entries to SltActionTrigger, which maps the entry's text to a MenuCommand. The repository runner
 * is made first and shared; the sync dialog and the download window are made on first use and
 * connected to it. After a delay, SltInitApp signs in, optionally syncs the manifest, then loads
 * the catalogue and shows its first product.
 */
#include "mainwindow.h"

#include "appenvironment.h"
#include "autostart.h"
#include "cataloguereader.h"
#include "cataloguerows.h"
#include "deployment.h"
#include "downloadwidget.h"
#include "iconglyphs.h"
#include "iconhelper.h"
#include "menucommand.h"
#include "palette.h"
#include "productwidget.h"
#include "qtaddressbar.h"
#include "qtlinkwidget.h"
#include "qtmessagetip.h"
#include "qtpushbutton.h"
#include "qtrepocmd.h"
#include "qtrepodialog.h"
#include "resourcepixmap.h"
#include "qtsqlitemanager.h"
#include "qttitlebar.h"
#include "qttreewidget.h"
#include "qtupdatedialog.h"
#include "qtwebbrowser.h"
#include "startup.h"
#include "trayprotocol.h"
#include "treeitemid.h"
#include "usermanagerwidget.h"
#include "workspacelayout.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr char kLeftPanelSheet[] = "QWidget {background-color: #252526;}";
constexpr char kSplitterSheet[] = "QSplitter {background-color: #323232;}";
constexpr char kDownloadListText[] = "下载列表";
constexpr char kSettingsText[] = "设置";
constexpr char kHelpText[] = "帮助";
constexpr int kTitleGlyphPixelSize = 14;
constexpr int kTitleIconSize = 16;
constexpr int kTrayMenuIconSize = 20;

// Only the glyph's pixel size varies by caller (20 or 16 in initTray); both size arguments are
// fixed at kTrayMenuIconSize.
QIcon trayMenuIcon(char16_t glyph, int pixelSize)
{
    return QIcon(IconHelper::instance()->glyphPixmap(g_textColor, QChar(glyph), pixelSize, kTrayMenuIconSize,
                                                     kTrayMenuIconSize));
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A settings global and its key in config.ini change together, at once.
void changeSetting(bool *global, const char *key, bool value)
{
    *global = value;
    // The global is set before the write, so it changes even if writing the file fails.
    writeSetting(QLatin1String(kSettingGroup), QLatin1String(key), value);
}

// The link bar: label, link text (a deployment host), scheme.
struct LinkEntry
{
    const char *label;
    // A pointer to member: initLinkBar reads deployment().*host, so each link takes the
    // deployment's value when the link bar is built.
    QString DeploymentValues::*host;
    const char *scheme;
};
const LinkEntry kLinks[] = {
    {"官网:", &DeploymentValues::webHost, "http://"},
    {"论坛:", &DeploymentValues::forumHost, "http://"},
    {"天猫:", &DeploymentValues::shopHost, "https://"},
};

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("splitLine"));
    line->setFixedWidth(1);
    return line;
}

// Takes every entry out of menu and its submenus. Qt's D-Bus menu (the
// menu of a StatusNotifierItem tray) frees what it keeps for an entry only
// when the entry leaves the menu, not when the menu goes.
void removeEntries(QMenu *menu)
{
    // Submenus are emptied depth first, before this menu's clear, so every entry at every level
    // leaves its menu.
    for (QAction *action : menu->actions()) {
        if (QMenu *submenu = action->menu())
            removeEntries(submenu);
    }
    menu->clear();
}

QPushButton *titleButton(const char *text, char16_t glyph, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setIcon(QIcon(IconHelper::instance()->glyphPixmap(QLatin1String(Palette::kWhite), QChar(glyph),
                                                              kTitleGlyphPixelSize, kTitleIconSize, kTitleIconSize)));
    return button;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QtMainWindow(parent)
{
    // Made before initLayout so it is the first child, which the destructor's closing comment
    // relies on.
    repoCmd = new QtRepoCmd(this);
    initLayout();
    initTray();
    sqliteManager = QtSqliteManager::instance();
    // Sign-in and catalogue loading run from the event loop after kStartDelayMs, once the
    // constructor and the window's show have returned.
    QTimer::singleShot(kStartDelayMs, this, &MainWindow::SltInitApp);
}

MainWindow::~MainWindow()
{
    // These are deleted by hand before the children go. downloadWidget is made without a parent in
    // downloads(), and the last three come from instance().
    delete repoDialog;
    repoDialog = nullptr;
    // Stops its speed sampler and waits for that thread.
    delete downloadWidget;
    downloadWidget = nullptr;
    delete webBrowser;
    webBrowser = nullptr;
    delete messageTip;
    messageTip = nullptr;
    delete sqliteManager;
    sqliteManager = nullptr;
    // The tray menu is emptied before the tray icon goes with the children, for the D-Bus menu
    // reason given at removeEntries.
    if (QMenu *menu = trayIcon->contextMenu())
        removeEntries(menu);
    // The children follow, the runner first (it was made first): it kills a
    // running tool with its git children and joins its thread.
}

void MainWindow::initLayout()
{
    setObjectName(QStringLiteral("MainWindow"));
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(1, 1, 1, 1);
    mainLayout->setSpacing(0);

    titleBar = new QtTitleBar(this, QtTitleBar::MainWindowTitle);
    titleBar->setTitle(QLatin1String(kProductName));
    mainLayout->addWidget(titleBar, 0);
    // The title bar's close button goes through closeApp, which hides or quits by the settings.
    connect(titleBar, &QtTitleBar::signalCloseWindow, this, &MainWindow::closeApp);
    initTitleButtons();

    // Every widget is made where it stays: the panels inside the splitter,
    // their widgets inside the panels. A widget made elsewhere and moved in
    // has its style worked out again under the style sheets of its new place.
    auto *splitter = new QSplitter(this);
    splitter->setStyleSheet(QLatin1String(kSplitterSheet));
    splitter->setHandleWidth(0);
    splitter->setOrientation(Qt::Horizontal);

    auto *leftPanel = new QWidget(splitter);
    leftPanel->setStyleSheet(QLatin1String(kLeftPanelSheet));
    leftPanel->setMinimumWidth(kLeftPanelMinWidth);
    productTree = new QtTreeWidget(leftPanel);
    productTree->setColor(TreeColorRole::Background, QColor(QLatin1String(Palette::kPanel)));
    productTree->setTreeStyle(1);
    auto *downloadList = new QtPushButton(leftPanel);
    downloadList->setButtonType(QtPushButton::TextBlock);
    downloadList->setText(QString::fromUtf8(kDownloadListText));
    auto *leftLayout = new QVBoxLayout(leftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(productTree, 1);
    leftLayout->addWidget(downloadList, 0);
    // The button only shows the download window; downloads are started from the product view.
    connect(downloadList, qOverload<>(&QtPushButton::signalClicked), this, &MainWindow::SltShowDownloadingList);

    auto *rightPanel = new QWidget(splitter);
    addressBar = new QtAddressBar(rightPanel);
    productWidget = new ProductWidget(rightPanel);
    auto *rightLayout = new QVBoxLayout(rightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(addressBar, 0);
    rightLayout->addWidget(productWidget, 1);
    rightLayout->addWidget(initLinkBar(rightPanel), 0);

    splitter->addWidget(leftPanel);
    splitter->addWidget(rightPanel);
    // The catalogue keeps its width when the window grows; the page takes the rest.
    splitter->setStretchFactor(1, 1);
    // Neither panel can be dragged down to zero width.
    splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(splitter, 1);

    connect(productWidget, &ProductWidget::signalDownload, this, &MainWindow::SltDownloadResources);
    connect(addressBar, &QtAddressBar::signalBtnClicked, this, &MainWindow::SltAddressBarClicked);
    connect(addressBar, &QtAddressBar::signalSearchClicked, this, &MainWindow::SltSearchFromGroup);
    connect(productTree, &QtTreeWidget::signalItemClicked, this, &MainWindow::SltResourceListClicked);

    webBrowser = QtWebBrowser::instance();
    messageTip = QtMessageTip::instance();
    // The message tip is handed this window.
    messageTip->setMainWidget(this);
}

QWidget *MainWindow::initLinkBar(QWidget *parent)
{
    auto *linkBar = new QWidget(parent);
    linkBar->setFixedHeight(kLinkBarHeight);
    linkBar->setObjectName(QStringLiteral("widgetBottomLink"));
    auto *layout = new QHBoxLayout(linkBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // One link per kLinks entry, each with a stretch of 1, so the links share the bar's width
    // equally.
    for (const LinkEntry &entry : kLinks) {
        auto *link = new QtLinkWidget(linkBar);
        link->setLink(QString::fromUtf8(entry.label), deployment().*entry.host, QLatin1String(entry.scheme));
        layout->addWidget(link, 1);
    }
    return linkBar;
}

void MainWindow::initTitleButtons()
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(5, 2, 5, 2);
    layout->setSpacing(5);
    // The leading stretch pushes every button to the right end of the title bar.
    layout->addStretch();

    userManager = new UserManagerWidget(this);
    layout->addWidget(userManager);
    layout->addWidget(separator(this));

    QPushButton *settingsButton = titleButton(kSettingsText, Glyph::Settings, this);
    layout->addWidget(settingsButton);
    // The settings menu is attached to its button here, but its entries wait until it first opens.
    initSettingsMenu(settingsButton);

    QPushButton *helpButton = titleButton(kHelpText, Glyph::Help, this);
    layout->addWidget(helpButton);
    layout->addWidget(separator(this));
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::SltShowHelp);

    titleBar->setContentLayout(layout);
}

// Makes an exclusive submenu of two checkable entries and returns its group, so the caller can
// connect to it.
QActionGroup *MainWindow::addChoice(QMenu *menu, const char *title, const char *first, const char *second,
                                    bool firstTicked)
{
    QMenu *submenu = menu->addMenu(text(title));
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (const char *entry : {first, second}) {
        QAction *action = submenu->addAction(text(entry));
        action->setCheckable(true);
        // entry == first compares pointers: with firstTicked true only the first entry is ticked,
        // with false only the second.
        action->setChecked((entry == first) == firstTicked);
        group->addAction(action);
    }
    return group;
}

void MainWindow::addContactMenu(QMenu *menu, bool withEmail)
{
    QMenu *contact = menu->addMenu(text(MenuText::kContactUs));
    // Only the settings menu groups its contact entries and adds the email entry; the tray's
    // contact submenu has the three links alone.
    QActionGroup *group = withEmail ? new QActionGroup(this) : nullptr;
    for (const char *entry : {MenuText::kForum, MenuText::kShop, MenuText::kWebSite}) {
        QAction *action = contact->addAction(text(entry));
        if (group)
            group->addAction(action);
    }
    if (withEmail)
        group->addAction(contact->addAction(emailEntryText()));
}

void MainWindow::initSettingsMenu(QPushButton *settingsButton)
{
    // The entries are put in the first time the menu opens: nothing of it
    // shows before, and its ticks then follow the settings as they are. The
    // button places its menu by its size on the press, so the press fills it
    // first (connected before the button connects its own handler); any
    // other way of opening it fills it on the way.
    auto *menu = new QMenu(this);
    connect(settingsButton, &QPushButton::pressed, this, [this, menu] { fillSettingsMenu(menu); });
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillSettingsMenu(menu); });
    // QMenu::triggered also fires for entries in submenus, so choices and contact entries reach
    // SltActionTrigger too.
    connect(menu, &QMenu::triggered, this, &MainWindow::SltActionTrigger);
    settingsButton->setMenu(menu);
}

void MainWindow::fillSettingsMenu(QMenu *menu)
{
    // The first fill is the only one, so the press and aboutToShow can both call this without
    // doubling entries; the ticks show the settings as they were at that first opening.
    if (!menu->isEmpty())
        return;
    // Only the manifest and auto-start groups get handlers of their own; the other choices act
    // through SltActionTrigger by their text.
    QActionGroup *manifest = addChoice(menu, MenuText::kUpdateManifest, MenuText::kOpen, MenuText::kClose,
                                       g_updateManifest);
    connect(manifest, &QActionGroup::triggered, this, &MainWindow::SltActionUpManifestTrigger);
    // The first entry is ticked when g_giteeOnly is false.
    addChoice(menu, MenuText::kShareSettings, MenuText::kShareBoth, MenuText::kShareGiteeOnly, !g_giteeOnly);
    addChoice(menu, MenuText::kBrowserSettings, MenuText::kSystemBrowser, MenuText::kBuiltInBrowser, g_systemWebView);
    QActionGroup *autoStart = addChoice(menu, MenuText::kAutoStart, MenuText::kSwitchOn, MenuText::kClose,
                                        AutoStart::isEnabled());
    connect(autoStart, &QActionGroup::triggered, this, &MainWindow::SltActionAutoStartTrigger);
    // The hide entry is ticked unless g_quitApp is set.
    addChoice(menu, MenuText::kOnClose, MenuText::kHideOnClose, MenuText::kQuitOnClose, !g_quitApp);
    menu->addSeparator();
    for (const char *entry : {MenuText::kColours, MenuText::kCheckUpdate, MenuText::kFeedback})
        menu->addAction(text(entry));
    addContactMenu(menu, true);
    menu->addSeparator();
    menu->addAction(text(MenuText::kQuit));
}

void MainWindow::initTray()
{
    trayIcon = new QSystemTrayIcon(QIcon(resourcePixmap(kTrayIconPath)), this);
    // Read once here; SltSystemTrayIconClicked uses it to also accept a single click.
    m_statusNotifierTray = TrayProtocol::isStatusNotifierTray();
    auto *menu = new QMenu(this);
    // The update entry's glyph is drawn at 20 pixels; the help and quit glyphs at 16.
    menu->addAction(trayMenuIcon(Glyph::Rocket, 20), text(MenuText::kCheckUpdate));
    menu->addAction(trayMenuIcon(Glyph::Help, 16), text(MenuText::kHelp));
    addContactMenu(menu, false);
    menu->addSeparator();
    menu->addAction(trayMenuIcon(Glyph::Exit, 16), text(MenuText::kQuit));
    trayIcon->setContextMenu(menu);
    // Tray entries reach the same dispatcher as the settings menu, so an entry text means the same
    // command in both menus.
    connect(menu, &QMenu::triggered, this, &MainWindow::SltActionTrigger);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::SltSystemTrayIconClicked);
    trayIcon->show();
}

void MainWindow::SltActionTrigger(QAction *action)
{
    // Dispatch goes by the entry's visible text; any text that menuCommandFor does not know maps
    // to None and does nothing.
    const MenuCommand command = menuCommandFor(action->text());
    switch (command) {
    case MenuCommand::None:
        return;
    case MenuCommand::OpenForum:
    case MenuCommand::OpenShop:
    case MenuCommand::OpenWebSite:
    case MenuCommand::OpenFeedback:
        QDesktopServices::openUrl(menuCommandUrl(command));
        return;
    case MenuCommand::CopyEmail:
        QGuiApplication::clipboard()->setText(deployment().contactEmail);
        messageTip->showMessage(text(kEmailCopiedTip), kEmailCopiedTipMs);
        return;
    case MenuCommand::CheckUpdate:
        // Deletes itself when closed; a finished download quits the program from inside.
        (new QtUpdateDialog(this))->exec();
        return;
    case MenuCommand::ShareBoth:
    case MenuCommand::ShareGiteeOnly:
        // Either entry of a pair writes the setting, true only for the one named: ShareBoth writes
        // g_giteeOnly false.
        changeSetting(&g_giteeOnly, kKeyGiteeOnly, command == MenuCommand::ShareGiteeOnly);
        return;
    case MenuCommand::UseSystemBrowser:
    case MenuCommand::UseBuiltInBrowser:
        changeSetting(&g_systemWebView, kKeySystemWebView, command == MenuCommand::UseSystemBrowser);
        return;
    case MenuCommand::HideOnClose:
    case MenuCommand::QuitOnClose:
        changeSetting(&g_quitApp, kKeyQuitApp, command == MenuCommand::QuitOnClose);
        return;
    case MenuCommand::ChooseColour:
        chooseColour();
        return;
    case MenuCommand::ShowHelp:
        SltShowHelp();
        return;
    case MenuCommand::Quit:
        QCoreApplication::quit();
        return;
    }
}

void MainWindow::chooseColour()
{
    // QColorDialog returns an invalid colour when the dialog is cancelled, and then nothing
    // changes.
    const QColor colour = QColorDialog::getColor(QColor(g_highlightColor), this, text(kColourDialogTitle));
    if (!colour.isValid())
        return;
    // The global is set first, then the style sheet is applied, then the colour is stored in the
    // settings.
    g_highlightColor = colour.name();
    applyStyleSheet();
    writeSetting(QLatin1String(kSettingGroup), QLatin1String(kKeyHightColor), g_highlightColor);
}

void MainWindow::SltActionUpManifestTrigger(QAction *action)
{
    const QString entry = action->text();
    // Any other text leaves the setting untouched.
    if (entry != text(MenuText::kOpen) && entry != text(MenuText::kClose))
        return;
    // Used at the next start.
    changeSetting(&g_updateManifest, kKeyUpdateManifest, entry == text(MenuText::kOpen));
}

void MainWindow::SltActionAutoStartTrigger(QAction *action)
{
    // kClose is shared with the manifest choice, but only this group's triggered signal calls this
    // handler.
    if (action->text() == text(MenuText::kSwitchOn))
        setAutoStart(true);
    else if (action->text() == text(MenuText::kClose))
        setAutoStart(false);
}

void MainWindow::setAutoStart(bool on)
{
    AutoStart::setEnabled(on, g_appDirPath);
}

void MainWindow::SltSystemTrayIconClicked(QSystemTrayIcon::ActivationReason reason)
{
    // A double click always brings the window back; a single click does so only on a
    // StatusNotifierItem tray.
    if (reason == QSystemTrayIcon::DoubleClick || (m_statusNotifierTray && reason == QSystemTrayIcon::Trigger))
        activateMainWindow(this);
}

bool MainWindow::closeQuits()
{
    // When no system tray is available, closing always quits.
    return g_quitApp || !QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::closeApp()
{
    if (closeQuits())
        QCoreApplication::quit();
    else
        hide();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Only a close from outside the program (spontaneous) can quit here; a close() from the
    // program itself hides the window.
    if (event->spontaneous() && closeQuits())
        QCoreApplication::quit();
    // Accepted: the window hides, to the tray unless the program quits.
    QtMainWindow::closeEvent(event);
}

void MainWindow::SltInitApp()
{
    // The window may be gone when either call returns, so the QPointer is checked after each
    // before any member is touched.
    const QPointer<MainWindow> self(this);
    userManager->autoLogin();
    if (!self)
        return;
    if (g_updateManifest) {
        syncDialog()->initManifest();
        if (!self)
            return;
    }
    // Only now, with the sign-in and sync dialogs closed, are the old rows freed.
    loadProductGroups();
}

QString MainWindow::catalogueDirPath() const
{
    // The catalogue folder lies under the workspace's manifests path.
    return QtRepoDialog::workspaceManifestsPath() + QLatin1String(WorkspaceLayout::kCatalogueDir);
}

QtRepoDialog *MainWindow::syncDialog()
{
    // Made and connected once: the dialog's manifest request sets the runner's arguments, and the
    // runner's output goes back to the dialog.
    if (!repoDialog) {
        repoDialog = new QtRepoDialog(this);
        connect(repoDialog, &QtRepoDialog::signalInitManifest, repoCmd, &QtRepoCmd::setArguments);
        connect(repoCmd, &QtRepoCmd::signalReadData, repoDialog, &QtRepoDialog::SltReadyFromCmd);
    }
    return repoDialog;
}

DownloadWidget *MainWindow::downloads()
{
    if (!downloadWidget) {
        // No parent: a window of its own, freed by the destructor.
        downloadWidget = new DownloadWidget;
        connect(downloadWidget, &DownloadWidget::signalDownload, repoCmd, &QtRepoCmd::downloadGroup);
        connect(repoCmd, &QtRepoCmd::signalDownloadResult, downloadWidget, &DownloadWidget::SltDownloadInfo);
        // A finished download is also passed on to the product view.
        connect(downloadWidget, &DownloadWidget::signalDownloadFinished, productWidget,
                &ProductWidget::SltDownloadingGroup);
    }
    return downloadWidget;
}

void MainWindow::loadProductGroups()
{
    // Entries are taken in the reader's order; the tree and product view are cleared before the
    // rows are rebuilt.
    const QStringList entries = CatalogueReader::entries(catalogueDirPath());
    productTree->clear();
    productWidget->resetView();
    int loaded = 0;
    for (int position = 0; position < entries.size(); ++position) {
        // Top-level ids come from position + 1, so position 0 asks for id 1. A kNone id ends the
        // loop and drops every later entry.
        const int id = TreeItemId::topLevel(position + 1);
        if (id == TreeItemId::kNone)
            break;
        if (loadProductFile(id, entries.at(position)))
            ++loaded;
    }

    // Counts the categories that loaded; the skipped files were named by the reader.
    qInfo("catalogue loaded from %d entries, %d skipped", loaded, int(entries.size()) - loaded);
    QtTreeWidgetItem *category = productTree->firstItem();
    // An empty tree is still refreshed, so the cleared state shows.
    if (!category) {
        productTree->refresh();
        return;
    }
    category->setExpanded(true);
    addressBar->setAddress(category->name);
    // The first product's id follows the child scheme id + 1 + j with j = 0.
    const int productId = category->id + 1;
    productTree->setSelectedId(productId);
    productTree->refresh();
    // value() gives null when the category has no child with that id; a group row is not shown as
    // a product.
    const QtTreeWidgetItem *product = category->children().value(productId);
    if (product && !product->isGroupRow())
        showProduct(product->id, product->name, product->itemJson());
}

bool MainWindow::loadProductFile(int id, QString path)
{
    // The row pointer converts to the returned bool: true only when a category row was made and
    // added.
    QtTreeWidgetItem *category = CatalogueRows::categoryRow(id, path);
    if (category)
        productTree->addItem(id, category);
    return category;
}

void MainWindow::showProduct(int productId, QString productName, QJsonValue product)
{
    // When the parent category is found the address starts from its name; otherwise the product
    // name is appended to the current address.
    if (const QtTreeWidgetItem *category = productTree->itemById(TreeItemId::parentOf(productId)))
        addressBar->setAddress(category->name);
    addressBar->appendAddress(productName);
    // A null product changes only the address bar.
    if (!product.isNull())
        productWidget->loadProduct(product);
}

void MainWindow::SltResourceListClicked(QtTreeWidgetItem *item)
{
    if (!item || item->isGroupRow())
        return;
    showProduct(item->id, item->name, item->itemJson());
}

void MainWindow::SltAddressBarClicked(int index)
{
    // Only the sync button acts; every other address bar button is ignored here.
    if (index != QtAddressBar::BtnSync)
        return;
    // While the runner is busy, no sync starts and only a tip shows.
    if (repoCmd->isCommandRunning()) {
        messageTip->showMessage(QString::fromUtf8(kBusyTip), kBusyTipMs);
        return;
    }
    // The window is checked after initManifest returns, so the catalogue is reloaded only while
    // the window exists.
    const QPointer<MainWindow> self(this);
    syncDialog()->initManifest();
    if (self)
        loadProductGroups();
}

void MainWindow::SltSearchFromGroup(QString text)
{
    addressBar->setAddress(QString::fromUtf8(kSearchResultsTitle));
    // The address bar shows the search title in place of a category path.
    productWidget->searchResources(text);
}

void MainWindow::SltDownloadResources(QStringList strGroups)
{
    // downloads() makes the window on first use, so downloadWidget is set by the next line.
    downloads()->show();
    downloadWidget->addDownloadTasks(strGroups);
}

void MainWindow::SltShowDownloadingList()
{
    downloads()->show();
    // A minimized window is restored to maximized or normal by its state; otherwise it is raised.
    // Either way it is activated.
    if (downloadWidget->isMinimized()) {
        if (downloadWidget->isMaximized())
            downloadWidget->showMaximized();
        else
            downloadWidget->showNormal();
    } else {
        downloadWidget->raise();
    }
    downloadWidget->activateWindow();
}

void MainWindow::SltShowHelp()
{
    // The help page opens in the shared web browser, at the deployment's wiki host over https.
    webBrowser->showUrl(hostUrl(QStringLiteral("https"), deployment().wikiHost, QLatin1String(kHelpPath)),
                        QString::fromUtf8(kHelpTitle), QString());
}
