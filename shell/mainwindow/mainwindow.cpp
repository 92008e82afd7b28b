#include "mainwindow.h"

#include "appenvironment.h"
#include "cataloguereader.h"
#include "cataloguerows.h"
#include "deployment.h"
#include "downloadwidget.h"
#include "iconglyphs.h"
#include "iconhelper.h"
#include "palette.h"
#include "productwidget.h"
#include "qtaddressbar.h"
#include "qtlinkwidget.h"
#include "qtmessagetip.h"
#include "qtpushbutton.h"
#include "qtrepocmd.h"
#include "qtrepodialog.h"
#include "qtsqlitemanager.h"
#include "qttitlebar.h"
#include "qttreewidget.h"
#include "qtwebbrowser.h"
#include "startup.h"
#include "treeitemid.h"
#include "usermanagerwidget.h"
#include "workspacelayout.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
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

// The link bar: label, link text (a deployment host), scheme.
struct LinkEntry
{
    const char *label;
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
    repoCmd = new QtRepoCmd(this);
    repoDialog = new QtRepoDialog(this);
    connect(repoDialog, &QtRepoDialog::signalInitManifest, repoCmd, &QtRepoCmd::setArguments);
    connect(repoCmd, &QtRepoCmd::signalReadData, repoDialog, &QtRepoDialog::SltReadyFromCmd);

    initLayout();
    initTray();
    sqliteManager = QtSqliteManager::instance();
    QTimer::singleShot(kStartDelayMs, this, &MainWindow::SltInitApp);
}

MainWindow::~MainWindow()
{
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
    connect(titleBar, &QtTitleBar::signalCloseWindow, this, &MainWindow::closeApp);
    initTitleButtons();

    auto *leftPanel = new QWidget(this);
    leftPanel->setStyleSheet(QLatin1String(kLeftPanelSheet));
    leftPanel->setMinimumWidth(kLeftPanelMinWidth);
    productTree = new QtTreeWidget(leftPanel);
    productTree->setColor(TreeColorRole::Background, QColor(QLatin1String(Palette::kPanel)));
    productTree->setTreeStyle(1);
    auto *downloadList = new QtPushButton(this);
    downloadList->setButtonType(QtPushButton::TextBlock);
    downloadList->setText(QString::fromUtf8(kDownloadListText));
    auto *leftLayout = new QVBoxLayout(leftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(productTree, 1);
    leftLayout->addWidget(downloadList, 0);
    connect(downloadList, qOverload<>(&QtPushButton::signalClicked), this, &MainWindow::SltShowDownloadingList);

    auto *rightPanel = new QWidget(this);
    addressBar = new QtAddressBar(this);
    productWidget = new ProductWidget(this);
    auto *rightLayout = new QVBoxLayout(rightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(addressBar, 0);
    rightLayout->addWidget(productWidget, 1);
    rightLayout->addWidget(initLinkBar(), 0);

    auto *splitter = new QSplitter(this);
    splitter->setStyleSheet(QLatin1String(kSplitterSheet));
    splitter->setHandleWidth(0);
    splitter->setOrientation(Qt::Horizontal);
    splitter->addWidget(leftPanel);
    splitter->addWidget(rightPanel);
    // The catalogue keeps its width when the window grows; the page takes the rest.
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(splitter, 1);

    downloadWidget = new DownloadWidget;
    downloadWidget->hide();

    connect(downloadWidget, &DownloadWidget::signalDownload, repoCmd, &QtRepoCmd::downloadGroup);
    connect(repoCmd, &QtRepoCmd::signalDownloadResult, downloadWidget, &DownloadWidget::SltDownloadInfo);
    connect(downloadWidget, &DownloadWidget::signalDownloadFinished, productWidget, &ProductWidget::SltDownloadingGroup);
    connect(productWidget, &ProductWidget::signalDownload, this, &MainWindow::SltDownloadResources);
    connect(addressBar, &QtAddressBar::signalBtnClicked, this, &MainWindow::SltAddressBarClicked);
    connect(addressBar, &QtAddressBar::signalSearchClicked, this, &MainWindow::SltSearchFromGroup);
    connect(productTree, &QtTreeWidget::signalItemClicked, this, &MainWindow::SltResourceListClicked);

    webBrowser = QtWebBrowser::instance();
    messageTip = QtMessageTip::instance();
    messageTip->setMainWidget(this);
}

QWidget *MainWindow::initLinkBar()
{
    auto *linkBar = new QWidget(this);
    linkBar->setFixedHeight(kLinkBarHeight);
    linkBar->setObjectName(QStringLiteral("widgetBottomLink"));
    auto *layout = new QHBoxLayout(linkBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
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
    layout->addStretch();

    userManager = new UserManagerWidget(this);
    layout->addWidget(userManager);
    layout->addWidget(separator(this));

    QPushButton *settingsButton = titleButton(kSettingsText, Glyph::Settings, this);
    layout->addWidget(settingsButton);
    initSettingsMenu(settingsButton);

    QPushButton *helpButton = titleButton(kHelpText, Glyph::Help, this);
    layout->addWidget(helpButton);
    layout->addWidget(separator(this));
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::SltShowHelp);

    titleBar->setContentLayout(layout);
}

void MainWindow::initSettingsMenu(QPushButton *settingsButton)
{
    Q_UNUSED(settingsButton)
}

void MainWindow::initTray()
{
}

void MainWindow::closeApp()
{
    QCoreApplication::quit();
}

void MainWindow::SltInitApp()
{
    const QPointer<MainWindow> self(this);
    userManager->autoLogin();
    if (!self)
        return;
    if (g_updateManifest) {
        repoDialog->initManifest();
        if (!self)
            return;
    }
    // Only now, with the sign-in and sync dialogs closed, are the old rows freed.
    loadProductGroups();
}

QString MainWindow::catalogueDirPath() const
{
    return repoDialog->manifestsPath() + QLatin1String(WorkspaceLayout::kCatalogueDir);
}

void MainWindow::loadProductGroups()
{
    const QStringList entries = CatalogueReader::entries(catalogueDirPath());
    productTree->clear();
    productWidget->resetView();
    for (int position = 0; position < entries.size(); ++position) {
        const int id = TreeItemId::topLevel(position + 1);
        if (id == TreeItemId::kNone)
            break;
        loadProductFile(id, entries.at(position));
    }

    qInfo("catalogue loaded from %d entries", int(entries.size()));
    QtTreeWidgetItem *category = productTree->firstItem();
    if (!category) {
        productTree->refresh();
        return;
    }
    category->setExpanded(true);
    addressBar->setAddress(category->name);
    const int productId = category->id + 1;
    productTree->setSelectedId(productId);
    productTree->refresh();
    const QtTreeWidgetItem *product = category->children().value(productId);
    if (product && !product->isGroupRow())
        showProduct(product->id, product->name, product->itemJson());
}

void MainWindow::loadProductFile(int id, QString path)
{
    if (QtTreeWidgetItem *category = CatalogueRows::categoryRow(id, path))
        productTree->addItem(id, category);
}

void MainWindow::showProduct(int productId, const QString &productName, const QJsonValue &product)
{
    if (const QtTreeWidgetItem *category = productTree->itemById(TreeItemId::parentOf(productId)))
        addressBar->setAddress(category->name);
    addressBar->appendAddress(productName);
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
    if (index != QtAddressBar::BtnSync)
        return;
    if (repoCmd->isCommandRunning()) {
        messageTip->showMessage(QString::fromUtf8(kBusyTip), kBusyTipMs);
        return;
    }
    const QPointer<MainWindow> self(this);
    repoDialog->initManifest();
    if (self)
        loadProductGroups();
}

void MainWindow::SltSearchFromGroup(QString text)
{
    addressBar->setAddress(QString::fromUtf8(kSearchResultsTitle));
    productWidget->searchResources(text);
}

void MainWindow::SltDownloadResources(QStringList strGroups)
{
    downloadWidget->show();
    downloadWidget->addDownloadTasks(strGroups);
}

void MainWindow::SltShowDownloadingList()
{
    downloadWidget->show();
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
    webBrowser->showUrl(hostUrl(QStringLiteral("https"), deployment().wikiHost, QLatin1String(kHelpPath)),
                        QString::fromUtf8(kHelpTitle), QString());
}
