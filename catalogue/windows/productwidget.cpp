/*
 * Shows one product read from JSON: a tab bar over a page stack holding a details web page, a
 * groups page with three stacked project trees (all, downloaded, search) and three link lists.
 * Group rows of the all-projects tree get their projects only when listed, through listing
 * commands run by GetReourceThread, and the downloaded and search trees are rebuilt from such
 * listings. Many steps pause through waitWithEvents, which runs events. So each tree has a
 * generation counter that clearTree bumps, and work captures it before a pause and drops its rows
 * if it changed. A QPointer tells whether the widget itself survived. Download requests leave as
 * "path#name" keys through signalDownload, and SltDownloadingGroup marks rows of a group being
 * downloaded.
 */
#include "productwidget.h"

#include "appenvironment.h"
#include "getreourcethread.h"
#include "iconglyphs.h"
#include "liststyle.h"
#include "localcopy.h"
#include "palette.h"
#include "projectrows.h"
#include "projecturl.h"
#include "qtbuttongroup.h"
#include "qtlistwidget.h"
#include "qtmessagebox.h"
#include "qtmessagetip.h"
#include "qtpushbutton.h"
#include "qttabbar.h"
#include "qttreewidget.h"
#include "qtwaitdialog.h"
#include "qtwebbrowser.h"
#include "repolistoutput.h"
#include "sharetext.h"
#include "treeitemid.h"
#include "waitwithevents.h"
#include "webbrowser.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// The tab bar's signalClicked goes straight to the stack's setCurrentIndex, so a tab's index must
// be its page's index: this order has to match the order initWidget adds the pages (details,
// groups, documents, videos, cloud links).
const char *const kTabNames[] = {"产品详情", "配套资料", "在线文档", "视频教程", "云盘资料"};
// loadProduct's mark for "no page with content found yet".
constexpr int kNoPage = -1;
constexpr int kTabBarHeight = 26;

const char kShowAllText[] = "显示全部资料";
const char kShowDownloadedText[] = "显示已下载资料";
const char kDownloadCheckedText[] = "下载已勾选资料";

const char kLoadingText[] = "正在加载数据...";
const char kRebuildingText[] = "正在加载数据，请稍后...";
const char kSearchingText[] = "正在执行搜索查询，请耐心等待...";
// %1 is filled with the number of search rows added.
const char kSearchDoneText[] = "搜索完成，总共查询到 %1 条记录！~";

const char kLoginFirstText[] = "请先登录平台账号，再下载资料！";
const char kNothingCheckedText[] = "请选择需要下载的资源";
const char kOverwriteText[] = "同步到远端最新版将会覆盖本地已修改的内容，请注意备份，确定要继续吗？";
const char kOverwriteTitle[] = "提示";
const char kDeleteTitle[] = "删除确认";
// %1 the colour of the path, %2 the path.
const char kDeleteText[] = "<p style=\"color:#000000;font-size:14px\">该操作将永久删除本地仓库："
                           "<font style=\"color:%1; font-size:14px;\">%2</font>,请慎重选择，是否继续？</p>";
const char kCleaningText[] = "正在清理文件，请稍后...";
const char kCleanedText[] = "文件已清理完成!";
const char kGiteeTitle[] = "Gitee";
const char kGithubTitle[] = "Github";
const char kSharedText[] = "分享内容已复制到粘贴板！";
const char kAnyGroupShareHeader[] = "资料分享:";
const char kShareHeaderEnd[] = ":";

const char kTreeRow[] = "#555555";
constexpr int kTreeSpacing = 10;
constexpr int kTreeFontPixelSize = 14;
constexpr int kTreeRowHeight = 45;
constexpr int kRowSpacing = 10;
constexpr int kListMargin = 10;
constexpr int kLinkRowHeight = 45;
constexpr int kCloudRowHeight = 85;

// The constants are UTF-8 byte strings; decoding them as Latin-1 would garble every non-ASCII
// character.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

ProductWidget::ProductWidget(QWidget *parent)
    : QtWidgetBase(parent)
{
    initWidget();
}

ProductWidget::~ProductWidget() = default;

void ProductWidget::initWidget()
{
    m_tabBar = new QtTabBar(this);
    m_tabBar->setFixedHeight(kTabBarHeight);
    QStringList tabs;
    for (const char *name : kTabNames)
        tabs << text(name);
    m_tabBar->setTabs(tabs);
    // Matches the stack page set at the end of initWidget, so tab and page agree before any click.
    m_tabBar->setCurrentIndex(GroupsPage);

    m_pageStack = new QStackedWidget(this);
    m_pageStack->setStyleSheet(QStringLiteral("QWidget{background-color: %1;}").arg(QLatin1String(Palette::kSurface)));
    connect(m_tabBar, &QtTabBar::signalClicked, m_pageStack, &QStackedWidget::setCurrentIndex);

    m_details = new WebBrowser(this);
    m_pageStack->addWidget(m_details);

    auto *groupsPage = new QWidget(this);
    groupsPage->setObjectName(QStringLiteral("widgetProductSelect"));
    auto *showAll = new QtPushButton(groupsPage);
    showAll->setButtonType(QtPushButton::Radio);
    showAll->setChecked(true);
    showAll->setText(text(kShowAllText));
    auto *showDownloaded = new QtPushButton(groupsPage);
    showDownloaded->setButtonType(QtPushButton::Radio);
    showDownloaded->setText(text(kShowDownloadedText));
    m_downloadChecked = new QtPushButton(groupsPage);
    m_downloadChecked->setButtonType(QtPushButton::IconText);
    m_downloadChecked->setGlyph(QChar(Glyph::Download));
    m_downloadChecked->setText(text(kDownloadCheckedText));
    // The button ids double as tree-stack indexes: SltRadioButtonClicked passes the id to
    // m_treeStack->setCurrentIndex.
    m_radioGroup = new QtButtonGroup(this);
    m_radioGroup->addButton(showAll, AllProjectsTree);
    m_radioGroup->addButton(showDownloaded, DownloadedTree);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(kRowSpacing);
    buttonRow->addWidget(showAll);
    buttonRow->addWidget(showDownloaded);
    buttonRow->addWidget(m_downloadChecked);
    buttonRow->addStretch();

    m_treeStack = new QStackedWidget(groupsPage);
    auto *groupsLayout = new QVBoxLayout(groupsPage);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    groupsLayout->setSpacing(0);
    groupsLayout->addLayout(buttonRow);
    groupsLayout->addWidget(m_treeStack, 1);
    m_pageStack->addWidget(groupsPage);

    // Each addTree call appends to m_treeStack, so this call order gives the indexes
    // AllProjectsTree, DownloadedTree and SearchTree must equal.
    m_allTree = addTree("treeAllProjects", 10, false, "请同步资料清单获取最新资料信息~");
    m_downloadedTree = addTree("treeDownloaded", 10, true, "您还没下载任何资料，先去下载资料吧~");
    m_searchTree = addTree("treeSearch", -5, false, "未找到相关资源~");

    connect(m_radioGroup, qOverload<quint8>(&QtButtonGroup::signalButtonClicked), this,
            &ProductWidget::SltRadioButtonClicked);
    connect(m_downloadChecked, qOverload<>(&QtPushButton::signalClicked), this, &ProductWidget::SltDownloadAllResource);
    // Only the all-projects tree lists a group's projects on a click; every tree gets the tool
    // buttons.
    connect(m_allTree, &QtTreeWidget::signalItemClicked, this, &ProductWidget::SltTreeRepoGroupClicked);
    for (QtTreeWidget *tree : {m_allTree, m_downloadedTree, m_searchTree})
        connect(tree, &QtTreeWidget::signalItemToolBtnClicked, this, &ProductWidget::SltTreeToolBtnClicked);

    // The page title is also what the list puts in front of shared text.
    m_documents = addList("listDocuments", ListStyle::Links, kLinkRowHeight, kTabNames[DocumentsPage]);
    m_videos = addList("listVideos", ListStyle::Links, kLinkRowHeight, kTabNames[VideosPage]);
    m_cloudLinks = addList("listCloudLinks", ListStyle::CloudLinks, kCloudRowHeight, kTabNames[CloudLinksPage]);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_pageStack, 1);
    m_pageStack->setCurrentIndex(GroupsPage);
}

// The tree joins m_treeStack as its next page, so the caller's order sets its index.
QtTreeWidget *ProductWidget::addTree(const char *objectName, int leftMargin, bool downloadedOnly, const char *emptyText)
{
    auto *tree = new QtTreeWidget(m_treeStack);
    tree->setObjectName(QLatin1String(objectName));
    tree->setColor(TreeColorRole::Background, QColor(QLatin1String(Palette::kSurface)));
    tree->setColor(TreeColorRole::Row, QColor(QLatin1String(kTreeRow)));
    tree->setGroupHighlight(true, QColor(QLatin1String(kDefaultHighlightColor)));
    tree->setSpacing(kTreeSpacing);
    tree->setFontPixelSize(kTreeFontPixelSize);
    tree->setRowHeight(kTreeRowHeight);
    tree->setLeftMargin(leftMargin);
    tree->setCheckable(true);
    tree->setShowToolButtons(true);
    if (downloadedOnly)
        tree->setDownloadedOnly(true);
    tree->setEmptyText(text(emptyText), QLatin1String(Palette::kDimText));
    m_treeStack->addWidget(tree);
    return tree;
}

// Appended to the page stack after the groups page. The open-URL connection has this widget as
// context, so it goes away with the widget even though the slot is static.
QtListWidget *ProductWidget::addList(const char *objectName, int style, int rowHeight, const char *pageTitle)
{
    auto *list = new QtListWidget(m_pageStack);
    list->setObjectName(QLatin1String(objectName));
    list->setListStyle(style);
    list->setMargin(kListMargin);
    list->setItemHeight(rowHeight);
    list->setShareEnabled(true, text(pageTitle));
    list->setOpenButtonVisible(true);
    connect(list, &QtListWidget::signalOpenUrl, this, &QtWebBrowser::open);
    m_pageStack->addWidget(list);
    return list;
}

int ProductWidget::currentPage() const
{
    return m_pageStack->currentIndex();
}

int ProductWidget::currentTreePage() const
{
    return m_treeStack->currentIndex();
}

void ProductWidget::showPage(int page)
{
    m_tabBar->setCurrentIndex(page);
    m_pageStack->setCurrentIndex(page);
}

// Bumping the generation tells any work that read the old value before a pause that its rows
// belong to a tree that has since been emptied.
void ProductWidget::clearTree(QtTreeWidget *tree, quint64 *generation)
{
    tree->clear();
    ++*generation;
}

// Events run during the wait may delete this widget; false means it is gone and the caller must
// not touch any member afterwards.
bool ProductWidget::pauseWithEvents(int milliseconds)
{
    QPointer<ProductWidget> self(this);
    waitWithEvents(milliseconds);
    return !self.isNull();
}

// Returns nullptr for any other index; SltDownloadAllResource checks for it.
QtTreeWidget *ProductWidget::treeOfPage(int treePage) const
{
    switch (treePage) {
    case AllProjectsTree:
        return m_allTree;
    case DownloadedTree:
        return m_downloadedTree;
    case SearchTree:
        return m_searchTree;
    default:
        return nullptr;
    }
}

// Cleared first, so a product without links of this kind leaves the list empty rather than showing
// the previous product's.
void ProductWidget::fillList(QtListWidget *list, const QVector<ProductLink> &links)
{
    list->clear();
    for (const ProductLink &link : links)
        list->appendItem(new QtListWidgetItem(0, link.title, link.link));
}

// A null value leaves the current product in place.
void ProductWidget::loadProduct(const QJsonValue &value)
{
    if (value.isNull())
        return;
    // Kept so buildDownloadedView can parse the same product again later.
    m_product = value.toObject();
    const ProductInfo product = ProductInfo::fromJson(m_product);

    m_tabBar->setTabVisible(DetailsPage, !product.productLink.isEmpty());
    if (!product.productLink.isEmpty())
        m_details->loadUrl(product.productLink, product.productLink);

    m_tabBar->setTabVisible(GroupsPage, product.hasGroups);
    // Clearing bumps both generations, so a listing or rebuild still paused on the previous
    // product drops its rows.
    clearTree(m_allTree, &m_allGeneration);
    clearTree(m_downloadedTree, &m_downloadedGeneration);
    // Example: no groups, no documents, videos present gives VideosPage; nothing present at all
    // gives DetailsPage at the end.
    int firstPage = product.hasGroups ? int(GroupsPage) : kNoPage;
    for (const ProductGroup &group : product.groups) {
        std::unique_ptr<QtTreeWidgetItem> row(ProjectRows::groupRow(group));
        // A group that yields no row ends the loop; later groups are not added.
        if (!row)
            break;
        const bool first = group.index == 0;
        row->setChecked(first);
        // The first group is listed before it joins the tree. When the view
        // was reset or another product loaded during the listing's pause,
        // that call has shown its own state: this one stops, and the row
        // goes with it.
        if (first && listGroupProjects(row.get()) != Outcome::Done)
            return;
        // Read before release, which hands ownership to the tree.
        const int id = row->id;
        m_allTree->addItem(id, row.release());
    }

    // Each entry refers to vectors of the local product, which lives until the function returns.
    // The array order decides which present list becomes the first page when there are no groups.
    const struct
    {
        QtListWidget *list;
        const QVector<ProductLink> &links;
        bool present;
        Page page;
    } lists[] = {
        {m_documents, product.documents, product.hasDocuments, DocumentsPage},
        {m_videos, product.videos, product.hasVideos, VideosPage},
        {m_cloudLinks, product.cloudLinks, product.hasCloudLinks, CloudLinksPage},
    };
    for (const auto &entry : lists) {
        m_tabBar->setTabVisible(entry.page, entry.present);
        fillList(entry.list, entry.links);
        if (entry.present && firstPage == kNoPage)
            firstPage = entry.page;
    }
    // Only lists that have rows get a current id.
    for (const auto &entry : lists) {
        entry.list->relayout();
        if (entry.list->count() > 0)
            entry.list->setCurrentId(0);
    }

    showPage(firstPage == kNoPage ? int(DetailsPage) : firstPage);
    // The downloaded tree was cleared above; when it is the chosen view it is rebuilt now rather
    // than on the next radio click.
    if (m_radioGroup->currentIndex() == DownloadedTree)
        rebuildDownloadedView();
}

// Only the all-projects tree and the lists are emptied; the downloaded and search trees keep their
// rows.
void ProductWidget::resetView()
{
    clearTree(m_allTree, &m_allGeneration);
    m_cloudLinks->clear();
    m_videos->clear();
    m_documents->clear();
    showPage(GroupsPage);
}

void ProductWidget::SltTreeRepoGroupClicked(QtTreeWidgetItem *item)
{
    listGroupProjects(item);
}

ProductWidget::Outcome ProductWidget::listGroupProjects(QtTreeWidgetItem *item)
{
    // Nothing to list for null, for a project row, or for a group already listed: the tree is just
    // refreshed.
    if (!item || !item->isGroupRow() || !item->children().isEmpty()) {
        m_allTree->refresh();
        return Outcome::Done;
    }
    QtMessageTip::instance()->showMessage(text(kLoadingText), kLoadingTipMs);
    m_tabBar->show();
    // Any radio other than "all" shows the downloaded tree, which also leaves the search view.
    m_treeStack->setCurrentIndex(m_radioGroup->currentIndex() != AllProjectsTree ? DownloadedTree : AllProjectsTree);

    // Everything needed afterwards is copied before the pause, since a row owned by the tree may
    // be deleted while events run.
    const int id = item->id;
    const QString group = item->group;
    const bool inTree = m_allTree->itemById(id) == item;
    const quint64 generation = m_allGeneration;
    // ViewGone: no member may be read, not even to compare generations.
    if (!pauseWithEvents())
        return Outcome::ViewGone;
    // Stale: the tree was cleared meanwhile (resetView or another product), so the row may be
    // gone.
    if (generation != m_allGeneration)
        return Outcome::Stale;
    // A row of the tree is found again by its id: the pause may have let a
    // click list it already. A row not in the tree is its caller's alone.
    QtTreeWidgetItem *row = inTree ? m_allTree->itemById(id) : item;
    if (!row || !row->children().isEmpty())
        return Outcome::Done;

    GetReourceThread *runner = GetReourceThread::instance();
    // Two listings: the names already checked out, and every project of the group. The callback
    // lets ProjectRows ask whether a path is already anywhere in the all-projects tree.
    const QString checkedOut = runner->runList(RepoListOutput::namesOfGroupArguments(group));
    const QString all = runner->runList(RepoListOutput::allOfGroupArguments(group));
    const QVector<RepoListEntry> entries = RepoListOutput::parse(all);
    ProjectRows::addGroupProjects(row, entries, checkedOut,
                                  [this](const QString &path) { return m_allTree->containsPath(path); });
    m_allTree->refresh();
    return Outcome::Done;
}

void ProductWidget::rebuildDownloadedView()
{
    // m_rebuilding is set only by the running call, so a nested call never clears the tree under
    // it.
    if (m_rebuilding) {
        // Called from a pause of the running rebuild: it starts over once its pass ends.
        m_rebuildRequested = true;
        return;
    }
    // Restored at the end instead of cleared, so an outer busy state set by a caller survives.
    const bool wasBusy = g_catalogBusy;
    g_catalogBusy = true;
    // A duration of -1 keeps the tip until hide() below.
    QtMessageTip::instance()->showMessage(text(kRebuildingText), -1);
    m_rebuilding = true;
    Outcome outcome;
    // Example: loadProduct runs during a pass, clears the tree and asks for a rebuild. That pass
    // returns Stale with the request set, so the loop builds again for the new product.
    do {
        m_rebuildRequested = false;
        outcome = buildDownloadedView();
    } while (outcome != Outcome::ViewGone && m_rebuildRequested);
    // After ViewGone the widget is gone and the flag must not be written; the tip and the global
    // are not members and are still restored.
    if (outcome != Outcome::ViewGone)
        m_rebuilding = false;
    QtMessageTip::instance()->hide();
    g_catalogBusy = wasBusy;
}

// One checked-out listing per group of the stored product; a group that yields no row ends the
// listing there.
ProductWidget::Outcome ProductWidget::buildDownloadedView()
{
    const ProductInfo product = ProductInfo::fromJson(m_product);
    clearTree(m_downloadedTree, &m_downloadedGeneration);
    const quint64 generation = m_downloadedGeneration;
    GetReourceThread *runner = GetReourceThread::instance();
    for (const ProductGroup &group : product.groups) {
        const QString output = runner->runList(RepoListOutput::checkedOutOfGroupArguments(group.group));
        std::unique_ptr<QtTreeWidgetItem> row(ProjectRows::downloadedGroupRow(group, RepoListOutput::parse(output)));
        if (!row)
            break;
        // Events run after each group's listing, before its row is added.
        if (!pauseWithEvents())
            return Outcome::ViewGone;
        // Cleared meanwhile (another product): these rows are of no use.
        if (generation != m_downloadedGeneration)
            return Outcome::Stale;
        const int id = row->id;
        m_downloadedTree->addItem(id, row.release());
    }
    return Outcome::Done;
}

void ProductWidget::searchResources(const QString &searchText)
{
    // Kept so a radio click in the search view can repeat the search with the other scope.
    m_lastSearchText = searchText;
    QtMessageTip::instance()->showMessage(text(kSearchingText), kSearchingTipMs);
    // The token is also bumped by the clearTree below. Example: search A takes 5 and pauses,
    // search B takes 6 and finishes; A then sees 5 != 6 and stops.
    const quint64 request = ++m_searchGeneration;
    if (!pauseWithEvents() || request != m_searchGeneration)
        return; // the view is gone, or a newer search ran during the pause

    // The scope is read after the pause, so a radio change during it counts.
    const bool all = m_radioGroup->currentIndex() == AllProjectsTree;
    m_treeStack->setCurrentIndex(SearchTree);
    showPage(GroupsPage);
    // The tab bar stays hidden until a group is listed again (listGroupProjects shows it).
    m_tabBar->hide();
    const QString output = GetReourceThread::instance()->runList(RepoListOutput::searchArguments(searchText, all));

    clearTree(m_searchTree, &m_searchGeneration);
    const QVector<QtTreeWidgetItem *> rows = ProjectRows::searchRows(RepoListOutput::parse(output));
    for (QtTreeWidgetItem *row : rows)
        m_searchTree->addItem(row->id, row);
    QtMessageTip::instance()->showMessage(text(kSearchDoneText).arg(rows.size()), kSearchDoneTipMs);
}

void ProductWidget::SltTreeToolBtnClicked(QtTreeWidgetItem *item, int index)
{
    if (!item)
        return;
    // Download works on group and project rows alike; every other button is for project rows only.
    if (index == TreeToolButton::Download) {
        downloadRow(item);
        return;
    }
    if (item->isGroupRow())
        return;
    switch (index) {
    case TreeToolButton::ClearLocal:
        clearLocalCopy(item);
        break;
    case TreeToolButton::OpenFolder:
        openLocalFolder(item);
        break;
    case TreeToolButton::OpenGitee:
    case TreeToolButton::OpenGithub:
    case TreeToolButton::OpenRepoUrl:
        openProjectPage(item, index);
        break;
    case TreeToolButton::Share:
        shareProject(item);
        break;
    default:
        break;
    }
}

bool ProductWidget::requireLogin()
{
    if (g_isLoggedIn)
        return true;
    QtMessageTip::instance()->showMessage(text(kLoginFirstText), kLoginTipMs);
    return false;
}

bool ProductWidget::confirmOverwrite()
{
    QPointer<ProductWidget> self(this);
    // The box runs events; a yes counts only when this widget still exists afterwards.
    const bool accepted = QtMessageBox::confirm(text(kOverwriteText), text(kOverwriteTitle)) == 1;
    return accepted && self;
}

void ProductWidget::downloadRow(const QtTreeWidgetItem *item)
{
    if (!requireLogin())
        return;
    // A group row sends its checked children, a project row its own key.
    const QStringList keys = item->isGroupRow() ? item->checkedChildKeys(nullptr) : QStringList{item->downloadKey()};
    if (keys.isEmpty())
        return;
    // The overwrite question is asked only when something in the selection is already downloaded.
    if (item->isAnyDownloaded() && !confirmOverwrite())
        return;
    emit signalDownload(keys);
}

void ProductWidget::SltDownloadAllResource()
{
    if (!requireLogin())
        return;
    bool anyDownloaded = false;
    QStringList keys;
    // A null tree leaves keys empty, which ends in the "nothing checked" tip below.
    if (const QtTreeWidget *tree = treeOfPage(currentTreePage()))
        keys = tree->checkedKeys(&anyDownloaded);
    if (anyDownloaded && !confirmOverwrite())
        return;
    if (keys.isEmpty()) {
        QtMessageTip::instance()->showMessage(text(kNothingCheckedText), kNothingCheckedTipMs);
        return;
    }
    emit signalDownload(keys);
}

void ProductWidget::clearLocalCopy(const QtTreeWidgetItem *item)
{
    if (!item->isDownloaded())
        return;
    // From here on the copy, never the row.
    const QString path = item->name;
    const LocalCopy copy(g_parentDirPath, path, item->descript);
    // Nothing is asked or deleted unless LocalCopy accepts the path.
    if (!copy.isSafe())
        return;
    QPointer<ProductWidget> self(this);
    // The path is HTML-escaped because the box renders it inside markup.
    if (QtMessageBox::confirmDelete(text(kDeleteText).arg(QLatin1String(Palette::kAlertRed), path.toHtmlEscaped()), text(kDeleteTitle)) != 1 || !self)
        return;

    QtWaitDialog *wait = QtWaitDialog::instance();
    wait->showMessage(text(kCleaningText), -1, false);
    const bool viewAlive = pauseWithEvents(kCleaningPauseMs);
    // Accepted is accepted, even when the window closed during the pause;
    // the checks run again on the file system as it is now.
    copy.clear();
    wait->hide();
    if (!viewAlive)
        return;
    QtMessageTip::instance()->showMessage(text(kCleanedText), kCleanedTipMs);
    // Every tree that may show this project is refreshed, not only the one clicked.
    for (QtTreeWidget *tree : {m_allTree, m_downloadedTree, m_searchTree})
        tree->refresh();
}

void ProductWidget::openLocalFolder(const QtTreeWidgetItem *item)
{
    if (!item->isDownloaded())
        return;
    // The description is not needed to find the checkout folder; an empty folder or a failed open
    // gives the same tip.
    const QString folder = LocalCopy(g_parentDirPath, item->name, QString()).checkoutFolder();
    if (folder.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        QtMessageTip::instance()->showMessage(text(LocalCopy::kOpenFailedTip), LocalCopy::kOpenFailedTipMs);
}

void ProductWidget::openProjectPage(const QtTreeWidgetItem *item, int key)
{
    // For a project row the group field is used as the repository address; an empty one opens
    // nothing.
    const QString &url = item->group;
    if (url.isEmpty())
        return;
    // QtWebBrowser hands http and https addresses only to the desktop.
    if (key == TreeToolButton::OpenGitee)
        QtWebBrowser::open(ProjectUrl::onGitee(url), text(kGiteeTitle), QString());
    else if (key == TreeToolButton::OpenGithub)
        QtWebBrowser::open(ProjectUrl::onGithub(url), text(kGithubTitle), QString());
    else
        QtWebBrowser::open(url, item->name, QString()); // the project's own address, under its path
}

void ProductWidget::shareProject(const QtTreeWidgetItem *item)
{
    // The clipboard gets the header, the project path and its address in one text.
    QGuiApplication::clipboard()->setText(projectShareText(shareHeader(item->id), item->name, item->group),
                                          QClipboard::Clipboard);
    QtMessageTip::instance()->showMessage(text(kSharedText), kSharedTipMs);
}

QString ProductWidget::shareHeader(int id) const
{
    // In the all and downloaded trees a project's row id leads to its group row, whose name heads
    // the text; search rows and missing groups get the generic header.
    const int page = currentTreePage();
    if (page == AllProjectsTree || page == DownloadedTree) {
        if (const QtTreeWidgetItem *group = treeOfPage(page)->itemById(TreeItemId::parentOf(id)))
            return group->name + QLatin1String(kShareHeaderEnd);
    }
    return text(kAnyGroupShareHeader);
}

void ProductWidget::SltRadioButtonClicked(quint8 index)
{
    // In the search view the radio changes the search scope, not the tree shown.
    if (currentTreePage() == SearchTree) {
        searchResources(m_lastSearchText); // reads the radio's new index
        return;
    }
    if (index != AllProjectsTree && index != DownloadedTree)
        return;
    m_treeStack->setCurrentIndex(index);
    // A rebuild runs when the downloaded tree is shown empty, or whenever SltDownloadingGroup left
    // it marked stale.
    if ((index == DownloadedTree && m_downloadedTree->isEmpty()) || m_downloadedViewStale) {
        m_downloadedViewStale = false;
        rebuildDownloadedView();
    }
}

// The downloaded tree is rebuilt at once when it is on screen; otherwise it is only marked stale
// and rebuilt on the next radio click.
void ProductWidget::SltDownloadingGroup(QString group)
{
    // Both marks come first: the rebuild below pauses, and the view may go meanwhile.
    m_allTree->markSynced(group);
    m_searchTree->markSynced(group);
    m_allTree->refresh();
    m_searchTree->refresh();
    if (currentTreePage() == DownloadedTree)
        rebuildDownloadedView();
    else
        m_downloadedViewStale = true;
}
