#pragma once

#include "productinfo.h"
#include "qtwidgetbase.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

class QStackedWidget;
class QtButtonGroup;
class QtListWidget;
class QtPushButton;
class QtTabBar;
class QtTreeWidget;
class QtTreeWidgetItem;
class WebBrowser;

// The product view on the right of the main window: a tab bar over five
// pages (details page, resource groups, documents, videos, cloud links). The
// resource-groups page holds the radio buttons "all" / "downloaded", the
// button that downloads every ticked project, and three trees (all projects,
// downloaded projects, search results) filled through the repository tool's
// `list` command (GetReourceThread).
//
// Listing and search pause 100 ms delivering events before they run the
// tool, so clicks, timers and queued results may call back into the view
// (and load another product) in the middle of them. Each tree therefore has
// a generation, changed by every clear of it; an operation resumed after a
// pause drops its work when its tree's generation moved on or the view was
// deleted, and never uses a tree row it held before the pause.
class ProductWidget : public QtWidgetBase
{
    Q_OBJECT
public:
    // Page and tab indices.
    enum Page : int {
        DetailsPage = 0,
        GroupsPage = 1,
        DocumentsPage = 2,
        VideosPage = 3,
        CloudLinksPage = 4,
    };
    // Pages of the tree stack on the resource-groups page.
    enum TreePage : int {
        AllProjectsTree = 0,
        DownloadedTree = 1,
        SearchTree = 2,
    };

    explicit ProductWidget(QWidget *parent = nullptr);
    ~ProductWidget() override;

    // Shows one product object of the catalogue (the json of a product row).
    // A null value changes nothing; any other non-object shows an empty
    // product. Lists the first group's projects at once (pausing, see above)
    // and, while "downloaded" is selected, rebuilds the downloaded tree.
    void loadProduct(const QJsonValue &product);
    // Empties the all-projects tree and the three lists and shows the
    // resource-groups page; before the catalogue is loaded again.
    void resetView();
    // Searches every project ("all" selected) or the checked-out ones for
    // text and shows the results on the search tree, with the tab bar hidden
    // until a group is listed again. Shows a tip with the number found.
    void searchResources(const QString &text);
    // Fills the downloaded tree afresh from the tool, one run per group of
    // the product; g_catalogBusy is set meanwhile and restored afterwards.
    // Asked for again while it runs, it finishes and then runs once more.
    void rebuildDownloadedView();

    int currentPage() const;
    int currentTreePage() const;
    QString lastSearchText() const { return m_lastSearchText; }
    QJsonObject productObject() const { return m_product; }

    static constexpr int kListingPauseMs = 100;
    static constexpr int kLoadingTipMs = 1500;
    static constexpr int kSearchingTipMs = 1000;
    static constexpr int kSearchDoneTipMs = 2000;

    static constexpr int kLoginTipMs = 1500;
    static constexpr int kNothingCheckedTipMs = 2000;
    // The wait dialog is up this long, delivering events, before a local copy is deleted.
    static constexpr int kCleaningPauseMs = 500;
    static constexpr int kCleanedTipMs = 2000;
    static constexpr int kSharedTipMs = 1000;

signals:
    // Download task keys ("path#name") the user asked to download.
    void signalDownload(QStringList groups);

public slots:
    // The download window has ended the task of the project named group,
    // successfully or not: its rows are marked synced and the downloaded
    // tree is rebuilt now when shown, else before it is shown next.
    void SltDownloadingGroup(QString group);

private slots:
    // Lists a group's projects on its first expansion; otherwise lays the tree out again.
    void SltTreeRepoGroupClicked(QtTreeWidgetItem *item);
    // A row's tool button (a TreeToolButton::Key); group rows have Download only.
    void SltTreeToolBtnClicked(QtTreeWidgetItem *item, int index);
    // On the search page the search runs again for the new radio; otherwise
    // the tree of index is shown, rebuilt first when stale or empty.
    void SltRadioButtonClicked(quint8 index);
    // Downloads every ticked project of the tree shown.
    void SltDownloadAllResource();

private:
    // How a pass that pauses ended.
    enum class Outcome { Done, Stale, ViewGone };

    void initWidget();
    QtTreeWidget *addTree(const char *objectName, int leftMargin, bool downloadedOnly, const char *emptyText);
    QtListWidget *addList(const char *objectName, int style, int rowHeight, const char *pageTitle);
    // Replaces the list's rows (numbered 0, 1, 2 ... as appended).
    void fillList(QtListWidget *list, const QVector<ProductLink> &links);
    void showPage(int page);
    void clearTree(QtTreeWidget *tree, quint64 *generation);
    // Delivers events for milliseconds; false when the view was deleted meanwhile.
    bool pauseWithEvents(int milliseconds = kListingPauseMs);
    QtTreeWidget *treeOfPage(int treePage) const;

    // The tree actions. Each copies what it needs of the row before a modal
    // box or a pause, which may delete the row (a finished download rebuilds
    // the downloaded tree; another product may be loaded), and touches the
    // view no more when the view itself went meanwhile.
    // A tip and false unless a user is signed in.
    bool requireLogin();
    // Asks before projects that are downloaded already are synced over
    // local changes; false when not accepted or the view went meanwhile.
    bool confirmOverwrite();
    void downloadRow(const QtTreeWidgetItem *item);
    void clearLocalCopy(const QtTreeWidgetItem *item);
    void openLocalFolder(const QtTreeWidgetItem *item);
    void openProjectPage(const QtTreeWidgetItem *item, int key);
    void shareProject(const QtTreeWidgetItem *item);
    // The first part of a project's share text: the name of the group above
    // row id in the tree shown and ":", or "资料分享:".
    QString shareHeader(int id) const;
    // SltTreeRepoGroupClicked; item may be a row not yet added to the tree
    // (the first group of loadProduct), which is then used after the pause
    // only when the all-projects tree was not cleared meanwhile.
    Outcome listGroupProjects(QtTreeWidgetItem *item);
    Outcome buildDownloadedView();

    QtTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    WebBrowser *m_details = nullptr;
    QtButtonGroup *m_radioGroup = nullptr;
    QtPushButton *m_downloadChecked = nullptr;
    QStackedWidget *m_treeStack = nullptr;
    QtTreeWidget *m_allTree = nullptr;
    QtTreeWidget *m_downloadedTree = nullptr;
    QtTreeWidget *m_searchTree = nullptr;
    QtListWidget *m_documents = nullptr;
    QtListWidget *m_videos = nullptr;
    QtListWidget *m_cloudLinks = nullptr;
    QJsonObject m_product;
    bool m_downloadedViewStale = false;
    QString m_lastSearchText;

    quint64 m_allGeneration = 0;
    quint64 m_downloadedGeneration = 0;
    quint64 m_searchGeneration = 0;
    bool m_rebuilding = false;
    bool m_rebuildRequested = false;
};
