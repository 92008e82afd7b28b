/*
 * Checks TreeRowLayout, which turns the rows of a TreeRowStore and a TreeMetrics into row
 * rectangles and a total height. It also splits a row into check box, arrow, name and description
 * rectangles, places the tool buttons at the row's right, and finds the first row reaching a given
 * y. layout writes each shown row's rectangle back into its item and empties the rectangles of
 * hidden rows; layoutInto fills a TreeLayout that may be reused. The expected numbers assume a
 * view 400 wide.
 */
#include "treerowlayout.h"
#include "treerowstore.h"
#include "treetestfixture.h"
#include "treetoolbutton.h"

#include <QtTest>

using Rects = QVector<QRect>;
using Keys = QVector<int>;

namespace {

// Builds group 1 with childrenOfFirst children and group 2 with one child, then hands both to the
// store, which frees them when it ends. Returns group 1 so the caller can expand it.
QtTreeWidgetItem *twoGroups(TreeRowStore &store, int childrenOfFirst)
{
    QtTreeWidgetItem *first = groupRow(1, QStringLiteral("g1"), QStringLiteral("first"));
    for (int j = 0; j < childrenOfFirst; ++j)
        projectRow(first, j, QStringLiteral("p%1").arg(j), QStringLiteral("n%1").arg(j));
    QtTreeWidgetItem *second = groupRow(2, QStringLiteral("g2"), QStringLiteral("second"));
    projectRow(second, 0, QStringLiteral("q"), QStringLiteral("q"));
    store.addItem(first->id, first);
    store.addItem(second->id, second);
    return first;
}

// Gives the rectangles of the laid-out rows, in layout order.
Rects rectsOf(const TreeLayout &layout)
{
    Rects rects;
    for (const TreeVisibleRow &row : layout.rows)
        rects << row.rect;
    return rects;
}

// Gives checkable rows 45 high, with margin and spacing 10.
TreeMetrics productPage()
{
    TreeMetrics metrics;
    metrics.leftMargin = 10;
    metrics.spacing = 10;
    metrics.rowHeight = 45;
    metrics.checkable = true;
    return metrics;
}

} // namespace

class TestTreeRowLayout : public QObject
{
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<int>("leftMargin");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<bool>("expandFirst");
        QTest::addColumn<Rects>("rects");
        QTest::addColumn<int>("height");
        // View 400 wide; the first group has two children, the second one.
        QTest::newRow("product page, groups collapsed")
            << 10 << 10 << 45 << false << Rects{{10, -1, 380, 45}, {10, 53, 380, 45}} << 107;
        // Rows are leftMargin in from each side and start at y -1. A QRect's bottom is top +
        // height - 1, so a row 45 high at -1 ends on 43. With groups collapsed, the next row
        // starts spacing below that, at 53, and the height is the last bottom plus spacing: 97 +
        // 10 = 107. Here the children start on the bottom line of the row above, at 43 and 87.
        // Only group 2 keeps the gap: 131 + 10 = 141, and the height is 185 + 10 = 195.
        QTest::newRow("product page, first group open: children share a line with the row above")
            << 10 << 10 << 45 << true
            << Rects{{10, -1, 380, 45}, {10, 43, 380, 45}, {10, 87, 380, 45}, {10, 141, 380, 45}} << 195;
        QTest::newRow("product list: no spacing, no margin")
            << 0 << 0 << 25 << true << Rects{{0, -1, 400, 25}, {0, 23, 400, 25}, {0, 47, 400, 25}, {0, 71, 400, 25}}
            << 95;
        // The width is 400 - 2 * leftMargin, so a margin of -5 gives x -5 and width 410.
        QTest::newRow("search results: negative margin widens the rows")
            << -5 << 10 << 45 << false << Rects{{-5, -1, 410, 45}, {-5, 53, 410, 45}} << 107;
    }
    void layout()
    {
        QFETCH(int, leftMargin);
        QFETCH(int, spacing);
        QFETCH(int, rowHeight);
        QFETCH(bool, expandFirst);
        QFETCH(Rects, rects);
        QFETCH(int, height);
        CountedRow::alive = 0;
        TreeRowStore store;
        QtTreeWidgetItem *first = twoGroups(store, 2);
        first->setExpanded(expandFirst);
        QtTreeWidgetItem *second = store.itemById(TreeItemId::topLevel(2));
        second->setExpanded(false);
        // Stale rectangles of rows that are not shown must not survive.
        second->children().first()->rowRect = QRect(1, 2, 3, 4);

        TreeMetrics metrics;
        metrics.leftMargin = leftMargin;
        metrics.spacing = spacing;
        metrics.rowHeight = rowHeight;
        // With false as the last argument all expanded rows are shown; with true only downloaded
        // ones are, as downloadedOnly checks.
        const TreeLayout result = TreeRowLayout::layout(store.items(), 400, metrics, false);
        QCOMPARE(rectsOf(result), rects);
        QCOMPARE(result.height, height);
        QCOMPARE(first->rowRect, rects.first());
        QCOMPARE(second->rowRect, rects.last());
        QVERIFY(second->children().first()->rowRect.isEmpty());
        // A child of the first group gets a rectangle only when its group is expanded.
        QCOMPARE(first->children().first()->rowRect.isEmpty(), !expandFirst);

        // Laid out into storage that held a longer layout, nothing of it stays.
        TreeLayout reused;
        {
            // A longer layout, seven rows at width 300, fills reused first, so any stale rows or
            // height would show up in the second layout.
            TreeRowStore longer;
            twoGroups(longer, 5)->setExpanded(true);
            TreeRowLayout::layoutInto(&reused, longer.items(), 300, metrics, false);
        }
        TreeRowLayout::layoutInto(&reused, store.items(), 400, metrics, false);
        QCOMPARE(rectsOf(reused), rects);
        QCOMPARE(reused.height, height);
    }

    // Hidden rows get empty rectangles, so they can be neither hovered nor pressed.
    void downloadedOnly()
    {
        TreeWorkspace workspace;
        TreeRowStore store;
        QtTreeWidgetItem *first = groupRow(1);
        // Both children of group 1 are synced (the last argument), but only dev/a is also checked
        // out, so got is the only downloaded row.
        QtTreeWidgetItem *got = projectRow(first, 0, QStringLiteral("dev/a"), QStringLiteral("a"), true);
        QtTreeWidgetItem *missing = projectRow(first, 1, QStringLiteral("dev/b"), QStringLiteral("b"), true);
        first->setExpanded(true);
        // Group 2's only child is checked out but not synced, and group 3 has no children, so
        // neither group is shown.
        QtTreeWidgetItem *second = groupRow(2);
        QtTreeWidgetItem *other = projectRow(second, 0, QStringLiteral("dev/c"), QStringLiteral("c"), false);
        second->setExpanded(true);
        QtTreeWidgetItem *third = groupRow(3);
        store.addItem(first->id, first);
        store.addItem(second->id, second);
        store.addItem(third->id, third);
        workspace.checkOut(QStringLiteral("dev/a"));
        workspace.checkOut(QStringLiteral("dev/c")); // not synced: does not count

        // Everything laid out once, then the downloaded-only pass must hide the rest.
        TreeRowLayout::layout(store.items(), 400, productPage(), false);
        const TreeLayout result = TreeRowLayout::layout(store.items(), 400, productPage(), true);
        QCOMPARE(rectsOf(result), Rects({{10, -1, 380, 45}, {10, 43, 380, 45}}));
        QCOMPARE(result.rows.at(1).childKey, got->id);
        for (const QtTreeWidgetItem *hidden : {missing, second, other, third}) {
            QVERIFY(hidden->rowRect.isEmpty());
            QVERIFY(hidden->checkRect.isEmpty());
        }
        QCOMPARE(result.height, 97);

        store.clear();
        QVERIFY(TreeRowLayout::layout(store.items(), 400, productPage(), true).rows.isEmpty());
    }

    void placement_data()
    {
        QTest::addColumn<int>("leftMargin");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<bool>("groupRow");
        QTest::addColumn<bool>("twoLines");
        QTest::addColumn<int>("reserved");
        QTest::addColumn<QRect>("check");
        QTest::addColumn<QRect>("arrow");
        QTest::addColumn<QRect>("name");
        QTest::addColumn<QRect>("descript");
        // Rows at (leftMargin, -1) 400 - 2 * leftMargin wide.
        QTest::newRow("product page group: box +5, arrow +22, text +35")
            << 10 << true << 45 << true << true << 0 << QRect(15, 13, 16, 16) << QRect(32, 13, 16, 16)
            << QRect(45, -1, 335, 22) << QRect(45, 20, 335, 22);
        QTest::newRow("hovered group: line 1 narrows by the leaf button area")
            << 10 << true << 45 << true << true << 204 << QRect(15, 13, 16, 16) << QRect(32, 13, 16, 16)
            << QRect(45, -1, 131, 22) << QRect(45, 20, 131, 22);
        QTest::newRow("product page project: box +35, text +55")
            << 10 << true << 45 << false << true << 0 << QRect(45, 13, 16, 16) << QRect()
            << QRect(65, -1, 315, 22) << QRect(65, 20, 315, 22);
        // A single line fills the whole row height and starts leftMargin further right: 65 + 10 =
        // 75, with a width of 315 - 10 = 305.
        QTest::newRow("one-line project moves right by the margin")
            << 10 << true << 45 << false << false << 0 << QRect(45, 13, 16, 16) << QRect()
            << QRect(75, -1, 305, 45) << QRect();
        QTest::newRow("one-line group keeps its place")
            << 10 << true << 45 << true << false << 0 << QRect(15, 13, 16, 16) << QRect(32, 13, 16, 16)
            << QRect(45, -1, 335, 45) << QRect();
        QTest::newRow("search results: margin -5 halves toward zero")
            << -5 << true << 45 << false << true << 0 << QRect(8, 13, 16, 16) << QRect()
            << QRect(28, -1, 382, 22) << QRect(28, 20, 382, 22);
        // When rows are not checkable the check rectangle is empty and sits at the row's top-left.
        // The arrow is centred in 25: -1 + (25 - 16) / 2 = 3.
        QTest::newRow("product list category: arrow +1, name +20")
            << 0 << false << 25 << true << false << 0 << QRect(0, -1, 0, 0) << QRect(1, 3, 16, 16)
            << QRect(20, -1, 380, 25) << QRect();
        QTest::newRow("product list product: name +30")
            << 0 << false << 25 << false << false << 0 << QRect(0, -1, 0, 0) << QRect()
            << QRect(30, -1, 370, 25) << QRect();
    }
    void placement()
    {
        QFETCH(int, leftMargin);
        QFETCH(bool, checkable);
        QFETCH(int, rowHeight);
        QFETCH(bool, groupRow);
        QFETCH(bool, twoLines);
        QFETCH(int, reserved);
        QFETCH(QRect, check);
        QFETCH(QRect, arrow);
        QFETCH(QRect, name);
        QFETCH(QRect, descript);
        TreeMetrics metrics;
        metrics.leftMargin = leftMargin;
        metrics.rowHeight = rowHeight;
        metrics.checkable = checkable;
        const QRect row(leftMargin, -1, 400 - 2 * leftMargin, rowHeight);
        // reserved is taken from the right end of the text lines.
        const TreeRowPlacement place = TreeRowLayout::placeRow(row, groupRow, twoLines, reserved, metrics);
        QCOMPARE(place.checkRect, check);
        QCOMPARE(place.arrowRect, arrow);
        QCOMPARE(place.nameRect, name);
        QCOMPARE(place.descriptRect, descript);
    }

    void toolButtons_data()
    {
        QTest::addColumn<bool>("groupRow");
        QTest::addColumn<bool>("customGitUrl");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<int>("firstFromRight");
        using namespace TreeToolButton;
        // The row passed in is (10, 53, 380, 45), whose right edge is 389. Five buttons therefore
        // start at 389 - 170 = 219, and the last one ends at 219 + 4 * 33 + 23 = 374.
        QTest::newRow("leaf with a custom repository URL: five from 170 left")
            << false << true << Keys{Download, ClearLocal, OpenFolder, OpenRepoUrl, Share} << 170;
        QTest::newRow("leaf with Gitee and GitHub: six from 204 left")
            << false << false << Keys{Download, ClearLocal, OpenFolder, OpenGitee, OpenGithub, Share} << 204;
        QTest::newRow("group row: Download alone, 130 left") << true << false << Keys{Download} << 130;
        // A group row gets only Download, whatever customGitUrl says.
        QTest::newRow("group row ignores the custom URL") << true << true << Keys{Download} << 130;
    }
    void toolButtons()
    {
        QFETCH(bool, groupRow);
        QFETCH(bool, customGitUrl);
        QFETCH(Keys, keys);
        QFETCH(int, firstFromRight);
        const QRect row(10, 53, 380, 45);
        const int area = TreeRowLayout::buttonAreaWidth(customGitUrl);
        // Buttons come out left to right, in the order of keys.
        const QVector<TreeButtonSlot> buttons = TreeRowLayout::toolButtons(row, groupRow, 45, area, customGitUrl);
        QCOMPARE(buttons.size(), keys.size());
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons.at(i).key, keys.at(i));
            // 24 square, vertically centred, 33 columns apart.
            QCOMPARE(buttons.at(i).rect, QRect(row.right() - firstFromRight + 33 * i, 63, 24, 24));
        }
        // In every case the last button stays inside the row.
        QVERIFY(buttons.last().rect.right() < row.right());
    }

    void firstRowReaching()
    {
        TreeRowStore store;
        twoGroups(store, 2)->setExpanded(true);
        const TreeLayout result = TreeRowLayout::layout(store.items(), 400, productPage(), false);
        // Rows end on lines 43, 87, 131 and 185.
        QCOMPARE(TreeRowLayout::firstRowReaching(result.rows, -100), 0);
        // firstRowReaching gives the first row whose bottom is at or below y, so 43 still gives
        // row 0 and 44 gives row 1.
        QCOMPARE(TreeRowLayout::firstRowReaching(result.rows, 43), 0);
        QCOMPARE(TreeRowLayout::firstRowReaching(result.rows, 44), 1);
        QCOMPARE(TreeRowLayout::firstRowReaching(result.rows, 135), 3);
        // A y below every row gives rows.size(), which is 4.
        QCOMPARE(TreeRowLayout::firstRowReaching(result.rows, 186), 4);
    }
};

QTEST_GUILESS_MAIN(TestTreeRowLayout)
#include "tst_treerowlayout.moc"
