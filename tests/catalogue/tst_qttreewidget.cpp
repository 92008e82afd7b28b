/*
 * Tests the custom tree widget through its private view child. TreeFixture builds and configures a
 * tree as the product page or the product list does, fills it with group and project rows from the
 * test fixture helpers, and sends synthetic mouse events straight to the view. Tests check the
 * signals caught by spies, the expanded, checked and selected state, row rectangles, tooltips and
 * the pixels of grabbed images. Tool-button positions are recomputed with TreeRowLayout from a
 * row's rectangle, so a row must be laid out, and for presses hovered and painted, before its
 * buttons can be hit. The globals g_customGitUrl and g_catalogBusy change the tree's behaviour and
 * are reset after every test.
 */
#include "appenvironment.h"
#include "iconhelper.h"
#include "qtmessagetip.h"
#include "qttreewidget.h"
#include "qttreewidgetprivate.h"
#include "treerowlayout.h"
#include "treetestfixture.h"
#include "waitwithevents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Background and row fill are set on product-page trees, and kHoverRow is the fill expected under
// the pointer. kEmptyColour is used for the empty-view text.
constexpr char kBackground[] = "#323232";
constexpr char kRow[] = "#555555";
constexpr char kHoverRow[] = "#414141";
constexpr char kEmptyColour[] = "#999999";

// A press carries its button in the buttons state, while moves and releases carry none. sendEvent
// delivers the event at once, so its effects are visible when this returns.
void sendMouse(QWidget *view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, pos, view->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Some pixel in the area differs from the colour: something is drawn there.
bool hasInk(const QImage &image, const QRect &area, const QColor &colour)
{
    // Bounds are inclusive, returning at the first pixel that differs; an empty rectangle yields
    // false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != colour)
                return true;
    return false;
}

// Some pixel in the area is tinted like the accent colour (text drawn in it).
bool hasAccent(const QImage &image, const QRect &area)
{
    // A pixel counts when green exceeds red by more than 60 and blue by more than 20. For example
    // (40, 180, 120) passes, since 140 > 60 and 60 > 20, while any grey fails because its channels
    // are equal.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() - c.red() > 60 && c.green() - c.blue() > 20)
                return true;
        }
    return false;
}

} // namespace

// A tree as the product page or the main window configures it, on a
// temporary installation. The page's rows: group g1 with projects a
// (downloaded) and b (synced, not checked out), group g2 not listed yet, and
// a top-level project s (a search result, downloaded).
class TreeFixture
{
public:
    enum Kind { ProductPage, ProductList };

    // The product page's row height of 45 and margin of 10 are the values buttonPoint and the
    // rectangle checks assume.
    explicit TreeFixture(Kind kind = ProductPage, bool customGitUrl = false)
    {
        g_customGitUrl = customGitUrl; // read as the tree is made
        tree = std::make_unique<QtTreeWidget>();
        if (kind == ProductPage) {
            tree->setColor(TreeColorRole::Background, QColor(kBackground));
            tree->setColor(TreeColorRole::Row, QColor(kRow));
            tree->setGroupHighlight(true, QColor(kDefaultHighlightColor));
            tree->setSpacing(10);
            tree->setFontPixelSize(14);
            tree->setRowHeight(45);
            tree->setLeftMargin(10);
            tree->setCheckable(true);
            tree->setShowToolButtons(true);
        } else {
            tree->setColor(TreeColorRole::Background, QColor(QStringLiteral("#252526")));
            tree->setTreeStyle(1);
        }
        // Shown at 400×600 so the view gets real geometry and can be grabbed.
        tree->resize(400, 600);
        tree->show();
        // Mouse events and grabs go to this child, which does the hit testing and painting.
        view = tree->findChild<QtTreeWidgetPrivate *>();
        QVERIFY(view);
        QCoreApplication::processEvents();
    }

    void fillProductPage()
    {
        // Only g1, g2 and s are added to the tree; a and b reach it as g1's children.
        g1 = groupRow(1, QStringLiteral("g1"), QStringLiteral("first group"));
        a = projectRow(g1, 0, QStringLiteral("dev/a"), QStringLiteral("a"), true);
        b = projectRow(g1, 1, QStringLiteral("dev/b"), QStringLiteral("b"), true);
        g2 = groupRow(2, QStringLiteral("g2"), QStringLiteral("second group"));
        s = searchRow(3, QStringLiteral("dev/s"), QStringLiteral("s"), true);
        for (QtTreeWidgetItem *row : {g1, g2, s})
            tree->addItem(row->id, row);
        // a and s are checked out after the rows exist, and refresh makes the tree read their
        // downloaded state; b stays not downloaded.
        workspace.checkOut(QStringLiteral("dev/a"));
        workspace.checkOut(QStringLiteral("dev/s"));
        tree->refresh();
    }
    void expandFirstGroup()
    {
        g1->setExpanded(true);
        tree->refresh();
    }

    // Unknown names give nullptr, the QHash default.
    QtTreeWidgetItem *row(const QString &name) const
    {
        const QHash<QString, QtTreeWidgetItem *> rows{{"g1", g1}, {"g2", g2}, {"a", a}, {"b", b}, {"s", s}};
        return rows.value(name);
    }

    // A point on the row's text, clear of its check box and tool buttons.
    static QPoint textPoint(const QtTreeWidgetItem *row)
    {
        // 100 px in from the row's left edge, at its vertical centre.
        return QPoint(row->rowRect.left() + 100, row->rowRect.center().y());
    }
    static QPoint boxPoint(const QtTreeWidgetItem *row) { return row->checkRect.center(); }
    // Recomputes the slots the view uses, with row height 45 and the button area width for the
    // current g_customGitUrl. A missing key falls back to the first slot, which toolButtons uses
    // to press where a group row's Download would be.
    QPoint buttonPoint(const QtTreeWidgetItem *row, int key) const
    {
        const auto buttons = TreeRowLayout::toolButtons(row->rowRect, row->isGroupRow(), 45,
                                                        TreeRowLayout::buttonAreaWidth(g_customGitUrl), g_customGitUrl);
        for (const TreeButtonSlot &button : buttons) {
            if (button.key == key)
                return button.rect.center();
        }
        // Where Download would be on a group row.
        return buttons.first().rect.center();
    }

    // Returns a null rectangle for a missing key, which toolButtonLooks rejects with isValid.
    QRect buttonRect(const QtTreeWidgetItem *row, int key) const
    {
        const auto buttons = TreeRowLayout::toolButtons(row->rowRect, row->isGroupRow(), 45,
                                                        TreeRowLayout::buttonAreaWidth(g_customGitUrl), g_customGitUrl);
        for (const TreeButtonSlot &button : buttons) {
            if (button.key == key)
                return button.rect;
        }
        return QRect();
    }

    void move(const QPoint &pos) { sendMouse(view, QEvent::MouseMove, pos, Qt::NoButton); }
    void press(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        sendMouse(view, QEvent::MouseButtonPress, pos, button);
        sendMouse(view, QEvent::MouseButtonRelease, pos, button);
    }
    // grab runs the view's painting, which is also what makes a hovered row's buttons pressable.
    QImage paint() { return view->grab().toImage(); }
    // Hovers the row and paints it, as the screen would, so its buttons are live.
    void hover(const QtTreeWidgetItem *row)
    {
        move(textPoint(row));
        paint();
    }

    // The checkouts held here decide which projects the tree treats as downloaded.
    TreeWorkspace workspace;
    std::unique_ptr<QtTreeWidget> tree;
    QtTreeWidgetPrivate *view = nullptr;
    QtTreeWidgetItem *g1 = nullptr;
    QtTreeWidgetItem *g2 = nullptr;
    QtTreeWidgetItem *a = nullptr;
    QtTreeWidgetItem *b = nullptr;
    QtTreeWidgetItem *s = nullptr;
};

class TestQtTreeWidget : public QObject
{
    Q_OBJECT
private:
    // Connected by signature, as the tree's owners connect.
    static std::unique_ptr<QSignalSpy> clickSpy(TreeFixture &f)
    {
        // Connected by signature string, so QSignalSpy can only store the pointer argument once
        // initTestCase has registered its type.
        return std::make_unique<QSignalSpy>(f.tree.get(), SIGNAL(signalItemClicked(QtTreeWidgetItem*)));
    }
    static std::unique_ptr<QSignalSpy> buttonSpy(TreeFixture &f)
    {
        return std::make_unique<QSignalSpy>(f.tree.get(), SIGNAL(signalItemToolBtnClicked(QtTreeWidgetItem*,int)));
    }
    // First argument of the i-th emission, as a row pointer.
    static QtTreeWidgetItem *rowAt(const QSignalSpy &spy, int i) { return spy.at(i).at(0).value<QtTreeWidgetItem *>(); }

private slots:
    void initTestCase()
    {
        // Without this registration the spies could not record QtTreeWidgetItem* arguments.
        qRegisterMetaType<QtTreeWidgetItem *>();
    }
    void cleanup()
    {
        // Some tests set these globals, so they are reset for the next test.
        g_catalogBusy = false;
        g_customGitUrl = false;
    }

    void expandAndCollapse()
    {
        TreeFixture f;
        f.fillProductPage();
        auto clicked = clickSpy(f);
        // Rows under a collapsed group have no rectangle until the group is opened.
        QVERIFY(f.a->rowRect.isEmpty());

        f.press(TreeFixture::textPoint(f.g1));
        QVERIFY(f.g1->expanded);
        QCOMPARE(clicked->count(), 1);
        QCOMPARE(rowAt(*clicked, 0), f.g1);
        // Expanding also selects the group and reports it once.
        QCOMPARE(f.tree->selectedId(), f.g1->id);
        QCOMPARE(f.a->rowRect, QRect(10, 43, 380, 45)); // laid out by the press

        f.press(TreeFixture::textPoint(f.g1));
        QVERIFY(!f.g1->expanded);
        QCOMPARE(clicked->count(), 1); // collapsing emits nothing
        QVERIFY(f.a->rowRect.isEmpty());

        // A right press acts as a left one.
        f.press(TreeFixture::textPoint(f.g1), Qt::RightButton);
        QVERIFY(f.g1->expanded);
        QCOMPARE(clicked->count(), 2);

        f.press(TreeFixture::textPoint(f.g1));
        QVERIFY(!f.g1->expanded);
        // A double click arrives as a press and a double-click event, which
        // acts as one more press: open, then closed again.
        f.press(TreeFixture::textPoint(f.g1));
        // Counting the presses: the one before this opens g1 and emits the third click, and the
        // double-click event closes g1 again without emitting, so the count stays 3.
        QTest::mouseDClick(f.view, Qt::LeftButton, {}, TreeFixture::textPoint(f.g1));
        QVERIFY(!f.g1->expanded);
        QCOMPARE(clicked->count(), 3);
    }

    void selectLeaf()
    {
        TreeFixture f;
        f.fillProductPage();
        f.expandFirstGroup();
        auto clicked = clickSpy(f);
        f.press(TreeFixture::textPoint(f.a));
        f.press(TreeFixture::textPoint(f.a)); // already selected
        // Pressing the row that is already selected emits nothing.
        QCOMPARE(clicked->count(), 1);
        QCOMPARE(rowAt(*clicked, 0), f.a);
        f.press(TreeFixture::textPoint(f.b));
        f.press(TreeFixture::textPoint(f.s));
        // b and s each add one, so the count is 3 and emission 2 is s.
        QCOMPARE(clicked->count(), 3);
        QCOMPARE(rowAt(*clicked, 2), f.s);
        QCOMPARE(f.tree->selectedId(), f.s->id);
    }

    void tickBoxes()
    {
        TreeFixture f;
        f.fillProductPage();
        f.expandFirstGroup();
        auto clicked = clickSpy(f);

        f.press(TreeFixture::boxPoint(f.g1)); // a group with children: all of them, no signal
        QVERIFY(f.a->isChecked() && f.b->isChecked() && f.g1->isChecked());
        QVERIFY(f.g1->expanded);
        f.press(TreeFixture::boxPoint(f.b)); // one child alone
        QVERIFY(f.a->isChecked() && !f.b->isChecked() && !f.g1->isChecked());
        f.press(TreeFixture::boxPoint(f.g1)); // the group shows unticked, so this ticks all
        QVERIFY(f.b->isChecked() && f.g1->isChecked());
        QCOMPARE(clicked->count(), 0);

        // A group not listed yet: ticking it opens it and asks the owner to list it.
        f.press(TreeFixture::boxPoint(f.g2));
        QVERIFY(f.g2->isChecked() && f.g2->expanded);
        QCOMPARE(clicked->count(), 1);
        QCOMPARE(rowAt(*clicked, 0), f.g2);
        f.press(TreeFixture::boxPoint(f.g2));
        QVERIFY(!f.g2->isChecked());
        QCOMPARE(clicked->count(), 1);

        bool anyDownloaded = false;
        // Keys are "path#name" for ticked projects only, and g2 adds none. anyDownloaded is true
        // because a is checked out.
        QCOMPARE(f.tree->checkedKeys(&anyDownloaded), QStringList({"dev/a#a", "dev/b#b"}));
        QVERIFY(anyDownloaded);
    }

    void pressOutsideRows()
    {
        TreeFixture f;
        f.fillProductPage();
        auto clicked = clickSpy(f);
        // 5 px below g2 falls inside the 10 px spacing between top-level rows.
        const int gap = f.g2->rowRect.bottom() + 5; // between g2 and s
        f.press(QPoint(100, gap));
        // 50 px below the last row is empty space.
        f.press(QPoint(100, f.s->rowRect.bottom() + 50));
        QCOMPARE(clicked->count(), 0);
        // An id of 0 means nothing is selected.
        QCOMPARE(f.tree->selectedId(), 0);
        QVERIFY(!f.g1->expanded && !f.g2->expanded);
    }

    void busyProductList_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the product list refuses while the catalogue is busy") << 1 << true;
        QTest::newRow("the product page's trees do not look at the flag") << 0 << false;
    }
    void busyProductList()
    {
        QFETCH(int, style);
        QFETCH(bool, refused);
        TreeFixture f(TreeFixture::ProductList);
        // Overrides the product list's style 1 for the row that checks style 0.
        f.tree->setTreeStyle(style);
        QtTreeWidgetItem *category = groupRow(1, QStringLiteral("boards"));
        f.tree->addItem(category->id, category);
        f.tree->refresh();
        auto clicked = clickSpy(f);
        // The tip text is emptied first, so the final check sees only what this press produced.
        QtMessageTip::instance()->showMessage(QString(), 0);
        g_catalogBusy = true;
        f.press(TreeFixture::textPoint(category));
        QCOMPARE(clicked->count(), refused ? 0 : 1);
        QCOMPARE(category->expanded, !refused);
        QCOMPARE(f.tree->selectedId(), refused ? 0 : category->id);
        // The loading message appears only when the press was refused.
        QCOMPARE(QtMessageTip::instance()->text() == QStringLiteral("当前正在加载数据，请稍后..."), refused);
    }

    void toolButtons_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("customGitUrl");
        QTest::addColumn<QVector<int>>("keys");
        using namespace TreeToolButton;
        QTest::newRow("project, Gitee and GitHub")
            << "a" << false << QVector<int>{Download, ClearLocal, OpenFolder, OpenGitee, OpenGithub, Share};
        QTest::newRow("project, custom repository URL")
            << "b" << true << QVector<int>{Download, ClearLocal, OpenFolder, OpenRepoUrl, Share};
        QTest::newRow("search result") << "s" << false
                                       << QVector<int>{Download, ClearLocal, OpenFolder, OpenGitee, OpenGithub, Share};
        QTest::newRow("group with projects: Download alone") << "g1" << false << QVector<int>{Download};
        QTest::newRow("group not listed yet: none") << "g2" << false << QVector<int>{};
    }
    void toolButtons()
    {
        QFETCH(QString, row);
        QFETCH(bool, customGitUrl);
        QFETCH(QVector<int>, keys);
        TreeFixture f(TreeFixture::ProductPage, customGitUrl);
        f.fillProductPage();
        f.expandFirstGroup();
        QtTreeWidgetItem *target = f.row(row);
        auto clicked = clickSpy(f);
        auto pressed = buttonSpy(f);
        // Each press is made on a freshly hovered row, and the spy is cleared each round, so
        // emission 0 always belongs to this key.
        for (int key : keys) {
            f.hover(target);
            f.press(f.buttonPoint(target, key));
            QCOMPARE(pressed->count(), 1);
            QCOMPARE(rowAt(*pressed, 0), target);
            QCOMPARE(pressed->at(0).at(1).toInt(), key);
            pressed->clear();
        }
        // Tool-button presses never report a row click.
        QCOMPARE(clicked->count(), 0);
        if (keys.isEmpty()) {
            // Nothing painted, nothing to press: the press is the row's own.
            f.hover(target);
            // g2 has no buttons, so this lands where Download would be and is handled as a press
            // on the row itself.
            f.press(f.buttonPoint(target, TreeToolButton::Download));
            QCOMPARE(pressed->count(), 0);
            QCOMPARE(clicked->count(), 1);
        }
    }

    // Only the buttons on the screen can be pressed, and only for the row they belong to.
    void staleButtonsAreDead_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("the pointer moved to another row") << "move";
        QTest::newRow("the rows were laid out again") << "relayout";
        QTest::newRow("the pointer left the view") << "leave";
        QTest::newRow("the tree was cleared") << "clear";
    }
    void staleButtonsAreDead()
    {
        QFETCH(QString, between);
        TreeFixture f;
        f.fillProductPage();
        f.expandFirstGroup();
        auto pressed = buttonSpy(f);
        f.hover(f.a);
        // Taken while a's buttons are live, before one of the four changes makes them stale.
        const QPoint button = f.buttonPoint(f.a, TreeToolButton::Share);
        if (between == "move") {
            f.move(TreeFixture::textPoint(f.b));
        } else if (between == "relayout") {
            f.tree->refresh();
        } else if (between == "leave") {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(f.view, &leave);
        } else {
            f.tree->clear();
        }
        f.press(button);
        // After any of the changes, the old button spot emits no tool-button signal.
        QCOMPARE(pressed->count(), 0);
    }

    void toolTips_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("customGitUrl");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("tip");
        using namespace TreeToolButton;
        QTest::newRow("downloaded project under a group: sync") << "a" << false << int(Download) << "同步资源到仓库";
        QTest::newRow("project not downloaded: download") << "b" << false << int(Download) << "下载资源到本地";
        QTest::newRow("downloaded search result: still download") << "s" << false << int(Download) << "下载资源到本地";
        QTest::newRow("group") << "g1" << false << int(Download) << "下载资源到本地";
        QTest::newRow("clear") << "b" << false << int(ClearLocal) << "清除本地仓库数据";
        QTest::newRow("folder") << "a" << false << int(OpenFolder) << "打开本地资源目录";
        QTest::newRow("gitee") << "a" << false << int(OpenGitee) << "打开Gitee链接";
        QTest::newRow("github") << "a" << false << int(OpenGithub) << "打开Github链接";
        QTest::newRow("custom URL") << "a" << true << int(OpenRepoUrl) << "打开仓库链接";
        QTest::newRow("share") << "s" << true << int(Share) << "分享资源给好友";
    }
    void toolTips()
    {
        QFETCH(QString, row);
        QFETCH(bool, customGitUrl);
        QFETCH(int, key);
        QFETCH(QString, tip);
        TreeFixture f(TreeFixture::ProductPage, customGitUrl);
        f.fillProductPage();
        f.expandFirstGroup();
        QtTreeWidgetItem *target = f.row(row);
        f.hover(target);
        // Moving onto the button raises its tooltip, which QToolTip::text then reads.
        f.move(f.buttonPoint(target, key));
        QCOMPARE(QToolTip::text(), tip);
        // Over its buttons the row stays hovered.
        const QPoint fill(target->rowRect.left() + 1, target->rowRect.center().y());
        QCOMPARE(f.paint().pixelColor(fill), QColor(kHoverRow));
    }

    // What a hovered row's buttons look like: the Download glyph tells a
    // downloaded project apart, and the buttons that need a local copy are
    // dimmed until there is one (they still report their keys, see above).
    void toolButtonLooks_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QString>("colour"); // "text" for g_textColor
        using namespace TreeToolButton;
        QTest::newRow("download, downloaded project") << "a" << int(Download) << 0xE70D << 19 << "text";
        QTest::newRow("download, project not downloaded") << "b" << int(Download) << 0xE90B << 19 << "text";
        QTest::newRow("download, group") << "g1" << int(Download) << 0xE90B << 19 << "text";
        QTest::newRow("clear, downloaded") << "a" << int(ClearLocal) << 0xE66B << 20 << "text";
        QTest::newRow("clear, not downloaded: dimmed") << "b" << int(ClearLocal) << 0xE66B << 20 << "#999999";
        QTest::newRow("folder, downloaded") << "s" << int(OpenFolder) << 0xE630 << 18 << "text";
        QTest::newRow("folder, not downloaded: dimmed") << "b" << int(OpenFolder) << 0xE630 << 18 << "#999999";
        QTest::newRow("Gitee, never dimmed") << "b" << int(OpenGitee) << 0xE6D6 << 19 << "text";
        QTest::newRow("GitHub") << "b" << int(OpenGithub) << 0xE605 << 19 << "text";
        QTest::newRow("share") << "b" << int(Share) << 0xE71D << 19 << "text";
    }
    void toolButtonLooks()
    {
        QFETCH(QString, row);
        QFETCH(int, key);
        QFETCH(int, glyph);
        QFETCH(int, pixelSize);
        QFETCH(QString, colour);
        TreeFixture f;
        f.fillProductPage();
        f.expandFirstGroup();
        const QtTreeWidgetItem *target = f.row(row);
        f.hover(target);
        const QRect button = f.buttonRect(target, key);
        QVERIFY(button.isValid());
        // Only the button's rectangle is cut from the grabbed view.
        const QImage painted = f.paint().copy(button);

        // The same glyph drawn alone on the hovered row's fill.
        QImage expected(button.size(), painted.format());
        // The expected image is a button-sized block of hover fill with the same glyph drawn by
        // the same helper, in the same colour and size. It must match the painted image pixel for
        // pixel.
        expected.fill(QColor(kHoverRow));
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            IconHelper::instance()->drawGlyph(&painter, colour == QLatin1String("text") ? g_textColor : colour,
                                              QChar(glyph), pixelSize, QRect(QPoint(0, 0), button.size()));
        }
        // Proves the glyph drew something, so a blank button could not match a blank expectation.
        QVERIFY(hasInk(expected, expected.rect(), QColor(kHoverRow)));
        QCOMPARE(painted, expected);
    }

    void emptyText_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("downloadedOnly");
        QTest::addColumn<bool>("checkedOut");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no rows") << false << false << false << true;
        // A downloaded-only view whose single project is not checked out has nothing to show, so
        // the empty text appears.
        QTest::newRow("downloaded view, nothing downloaded") << true << true << false << true;
        QTest::newRow("downloaded view with a download") << true << true << true << false;
        QTest::newRow("rows") << true << false << false << false;
    }
    void emptyText()
    {
        QFETCH(bool, rows);
        QFETCH(bool, downloadedOnly);
        QFETCH(bool, checkedOut);
        QFETCH(bool, shown);
        TreeFixture f;
        f.tree->setEmptyText(QStringLiteral("nothing here"), QLatin1String(kEmptyColour));
        if (rows) {
            // Low enough that the rows do not reach the middle of the view.
            QtTreeWidgetItem *group = groupRow(1, QStringLiteral("g"));
            // A single group with project x, which the downloaded-only view keeps only when x is
            // checked out.
            projectRow(group, 0, QStringLiteral("dev/x"), QStringLiteral("x"), true);
            f.tree->addItem(group->id, group);
        }
        if (checkedOut)
            f.workspace.checkOut(QStringLiteral("dev/x"));
        f.tree->setDownloadedOnly(downloadedOnly);
        const QImage image = f.paint();
        // An 80×16 box around the image centre; for a 400×600 image it is (160, 292, 80, 16).
        const QRect middle(image.width() / 2 - 40, image.height() / 2 - 8, 80, 16);
        QCOMPARE(hasInk(image, middle, QColor(kBackground)), shown);
        // A strip near the top left that a first row's fill would cover. It shows ink only when
        // rows are drawn and the empty text is not.
        QCOMPARE(hasInk(image, QRect(12, 5, 3, 30), QColor(kBackground)), !shown); // a row's fill
    }

    void hoverFill()
    {
        TreeFixture f;
        f.fillProductPage();
        f.expandFirstGroup();
        const QPoint fill(f.b->rowRect.left() + 1, f.b->rowRect.center().y());
        f.move(TreeFixture::textPoint(f.b));
        QCOMPARE(f.paint().pixelColor(fill), QColor(kHoverRow));
        // Into the gap between two top-level rows: nothing is hovered.
        f.move(QPoint(100, f.g2->rowRect.bottom() + 5));
        QCOMPARE(f.paint().pixelColor(fill), QColor(kRow));
        f.move(TreeFixture::textPoint(f.b));
        // Leaving the view clears the hover as well.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.view, &leave);
        QCOMPARE(f.paint().pixelColor(fill), QColor(kRow));
    }

    // Style 1 paints the selected product and its category in the accent colour.
    void productListSelection()
    {
        TreeFixture f(TreeFixture::ProductList);
        QtTreeWidgetItem *boards = groupRow(1, QStringLiteral("Boards"));
        QtTreeWidgetItem *first = projectRow(boards, 0, QStringLiteral("Board One"), QString());
        QtTreeWidgetItem *second = projectRow(boards, 1, QStringLiteral("Board Two"), QString());
        QtTreeWidgetItem *tools = groupRow(2, QStringLiteral("Tools"));
        f.tree->addItem(boards->id, boards);
        f.tree->addItem(tools->id, tools);
        f.tree->refresh();
        // The name area sits 20 px in from the left, 80 px wide, inset 2 px from the top and
        // bottom.
        const auto nameArea = [](const QtTreeWidgetItem *row) {
            return QRect(row->rowRect.left() + 20, row->rowRect.top() + 2, 80, row->rowRect.height() - 4);
        };

        f.press(TreeFixture::textPoint(boards));
        QImage image = f.paint();
        // Selecting a category accents its own name only.
        QVERIFY(hasAccent(image, nameArea(boards)));
        QVERIFY(!hasAccent(image, nameArea(first)));
        QVERIFY(!hasAccent(image, nameArea(tools)));

        f.press(TreeFixture::textPoint(first));
        image = f.paint();
        // Selecting a product accents it and its category, but not its sibling or any other
        // category.
        QVERIFY(hasAccent(image, nameArea(boards)));
        QVERIFY(hasAccent(image, nameArea(first)));
        QVERIFY(!hasAccent(image, nameArea(second)));
        QVERIFY(!hasAccent(image, nameArea(tools)));
    }

    void minimumHeightFollowsRows()
    {
        TreeFixture f;
        for (int k = 1; k <= 20; ++k) {
            QtTreeWidgetItem *group = groupRow(k);
            f.tree->addItem(group->id, group);
        }
        QCoreApplication::processEvents(); // adding rows lays out once, later
        // Worked number: rows are 54 px apart, so the 20th starts at 19×54 = 1026. Its last line
        // is at 1026 + 44 − 1 = 1069, and adding 10 spacing gives 1079.
        QCOMPARE(f.view->minimumHeight(), -1 + 19 * 54 + 44 + 10); // last row's last line + spacing
        // The 20th row was laid out, even though adding rows did not lay them out at once.
        QVERIFY(f.tree->itemById(TreeItemId::topLevel(20))->rowRect.isValid());
        f.tree->clear();
        // An emptied tree falls back to a minimum height of 100.
        QCOMPARE(f.view->minimumHeight(), 100);
        QVERIFY(f.tree->isEmpty());
    }

    // The owner may clear and refill the tree in its slot, also inside a
    // nested event loop in which more presses arrive; the tree then touches
    // none of the rows it had.
    void ownerClearsInSlot_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("expanding a group") << "expand";
        QTest::newRow("selecting a project") << "select";
        QTest::newRow("ticking a group not listed yet") << "tick";
        QTest::newRow("a tool button") << "button";
    }
    void ownerClearsInSlot()
    {
        QFETCH(QString, action);
        TreeFixture f;
        f.fillProductPage();
        // Only the expand case needs g1 still collapsed; the others need a and b on screen.
        if (action != "expand")
            f.expandFirstGroup();
        int calls = 0;
        // Runs its body once and then returns early. It clears the tree, queues a press at g1's
        // old spot, spins a 20 ms nested loop so that press arrives while the tree is empty, then
        // adds a fresh group under topLevel(1).
        const auto rebuild = [&f, &calls] {
            if (++calls > 1)
                return;
            // Read before the clear, because g1 is gone after it.
            const QPoint again = TreeFixture::textPoint(f.g1);
            f.tree->clear();
            // A press that arrives while the owner waits.
            QTimer::singleShot(0, f.view, [&f, again] { f.press(again); });
            waitWithEvents(20);
            f.tree->addItem(TreeItemId::topLevel(1), groupRow(1, QStringLiteral("fresh")));
        };
        // The same slot serves both signals, with the view as context, so the queued press runs
        // while the view exists.
        connect(f.tree.get(), &QtTreeWidget::signalItemClicked, f.view, rebuild);
        connect(f.tree.get(), &QtTreeWidget::signalItemToolBtnClicked, f.view, rebuild);

        if (action == "expand") {
            f.press(TreeFixture::textPoint(f.g1));
        } else if (action == "select") {
            f.press(TreeFixture::textPoint(f.b));
        } else if (action == "tick") {
            f.press(TreeFixture::boxPoint(f.g2));
        } else {
            f.hover(f.a);
            f.press(f.buttonPoint(f.a, TreeToolButton::Share));
        }
        // The nested press found an empty tree and emitted nothing, so the slot ran once.
        QCOMPARE(calls, 1);
        // Painting, moving and pressing afterwards must touch only the new rows. The press may
        // reach the fresh group, but by then the slot returns at once.
        f.paint();
        f.move(QPoint(100, 20));
        f.press(QPoint(100, 20));
        // The fresh group is the only row left, and the old g2 id resolves to nothing.
        QCOMPARE(f.tree->firstItem()->name, QStringLiteral("fresh"));
        QCOMPARE(f.tree->itemById(TreeItemId::topLevel(2)), nullptr);
    }
};

QTEST_MAIN(TestQtTreeWidget)
#include "tst_qttreewidget.moc"
