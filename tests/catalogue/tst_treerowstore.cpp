/*
 * Checks TreeRowStore and its QtTreeWidgetItem rows. It covers look-up of top-level rows by key
 * and of children through their parent, ticking between a group and its children, collecting
 * ticked keys, marking rows synced, the downloaded test against a TreeWorkspace, and the path
 * index behind containsPath. Rows come from the fixture's groupRow, projectRow and searchRow;
 * projectRow puts its row under the given parent at child index j and replaces any row already
 * there. The tests also check which rows the store and each parent free.
 */
#include "treerowstore.h"
#include "treetestfixture.h"

#include <QtTest>

#include <memory>

// The rows and the model operations of the tree, without a window.
class TestTreeRowStore : public QObject
{
    Q_OBJECT
private slots:
    // The fixture counts living rows in CountedRow::alive; starting each test at zero lets
    // rowsAreFreed and childrenInIdOrder compare exact counts.
    void init() { CountedRow::alive = 0; }

    void firstItemAndItemById()
    {
        TreeRowStore store;
        QVERIFY(store.isEmpty());
        QCOMPARE(store.firstItem(), nullptr);

        QtTreeWidgetItem *b = groupRow(2);
        QtTreeWidgetItem *a = groupRow(1);
        QtTreeWidgetItem *child = projectRow(a, 0, QStringLiteral("p"), QStringLiteral("p"));
        store.addItem(b->id, b);
        store.addItem(a->id, a);
        QCOMPARE(store.firstItem(), a); // key order, not the order of adding
        QCOMPARE(store.itemById(a->id), a);
        QCOMPARE(store.itemById(child->id), nullptr); // children are found through their parent
        QCOMPARE(store.rowById(child->id), child);
        // A child id under an existing group whose index was never filled also gives null.
        QCOMPARE(store.rowById(TreeItemId::child(a->id, 5)), nullptr);
        QCOMPARE(store.items().size(), 2); // look-ups never insert
        QCOMPARE(a->children().size(), 1);
    }

    void setChecked_data()
    {
        QTest::addColumn<bool>("isGroup");
        QTest::addColumn<bool>("childrenTicked");
        QTest::newRow("a group ticks all its children") << true << true;
        QTest::newRow("a row with children that is not a group ticks only itself") << false << false;
    }
    void setChecked()
    {
        QFETCH(bool, isGroup);
        QFETCH(bool, childrenTicked);
        // The last constructor argument, isGroup here, decides the outcome: ticking a group row
        // ticks its children, while ticking any other row leaves them as they were.
        QtTreeWidgetItem row(TreeItemId::topLevel(1), QStringLiteral("g"), QString(), QString(), isGroup);
        QtTreeWidgetItem *first = projectRow(&row, 0, QStringLiteral("a"), QStringLiteral("a"));
        QtTreeWidgetItem *second = projectRow(&row, 1, QStringLiteral("b"), QStringLiteral("b"));
        row.setChecked(true);
        QVERIFY(row.isChecked());
        QCOMPARE(first->isChecked(), childrenTicked);
        QCOMPARE(second->isChecked(), childrenTicked);
    }

    void leafTicksOnlyItself()
    {
        QtTreeWidgetItem group(TreeItemId::topLevel(1), QStringLiteral("g"), true);
        QtTreeWidgetItem *first = projectRow(&group, 0, QStringLiteral("a"), QStringLiteral("a"));
        QtTreeWidgetItem *second = projectRow(&group, 1, QStringLiteral("b"), QStringLiteral("b"));
        // Ticking one child does not spread to its sibling.
        first->setChecked(true);
        QVERIFY(first->isChecked());
        QVERIFY(!second->isChecked());
    }

    // A group with children is ticked exactly when all of them are.
    void groupFollowsItsChildren()
    {
        QtTreeWidgetItem group(TreeItemId::topLevel(1), QStringLiteral("g"), true);
        group.setChecked(true);
        QVERIFY(group.isChecked()); // no children yet: its own state
        QtTreeWidgetItem *first = projectRow(&group, 0, QStringLiteral("a"), QStringLiteral("a"));
        // Once the group has children its own tick no longer counts, so the single unticked child
        // makes it unticked.
        QVERIFY(!group.isChecked());
        first->setChecked(true);
        QVERIFY(group.isChecked());
        QtTreeWidgetItem *second = projectRow(&group, 1, QStringLiteral("b"), QStringLiteral("b"));
        second->setChecked(true);
        QVERIFY(group.isChecked());
        first->setChecked(false);
        QVERIFY(!group.isChecked());
        group.setChecked(!group.isChecked()); // a press on the box now ticks all
        QVERIFY(first->isChecked() && second->isChecked() && group.isChecked());

        // A ticked child replaced by an unticked one no longer counts.
        auto *replacement = new QtTreeWidgetItem(second->id, QStringLiteral("c"), QStringLiteral("c"), QString(), false);
        // This has the same id as second, so second is replaced and freed; only replacement is
        // used after this.
        group.addChild(second->id, replacement);
        QVERIFY(!group.isChecked());
        replacement->setChecked(true);
        QVERIFY(group.isChecked());
    }

    void checkedKeys_data()
    {
        QTest::addColumn<bool>("childDownloaded");
        QTest::addColumn<bool>("leafDownloaded");
        QTest::addColumn<bool>("flag");
        QTest::newRow("a ticked downloaded child sets the flag") << true << false << true;
        QTest::newRow("a downloaded top-level leaf does not") << false << true << false;
    }
    void checkedKeys()
    {
        QFETCH(bool, childDownloaded);
        QFETCH(bool, leafDownloaded);
        QFETCH(bool, flag);
        TreeWorkspace workspace;
        TreeRowStore store;
        QtTreeWidgetItem *group = groupRow(1);
        QtTreeWidgetItem *first = projectRow(group, 0, QStringLiteral("dev/a"), QStringLiteral("a"), true);
        projectRow(group, 1, QStringLiteral("dev/b"), QStringLiteral("b"), true);
        first->setChecked(true);
        QtTreeWidgetItem *leaf = searchRow(2, QStringLiteral("dev/c"), QStringLiteral("c"), true);
        leaf->setChecked(true);
        store.addItem(group->id, group);
        store.addItem(leaf->id, leaf);
        if (childDownloaded)
            workspace.checkOut(QStringLiteral("dev/a"));
        if (leafDownloaded)
            workspace.checkOut(QStringLiteral("dev/c"));

        bool anyDownloaded = false;
        // Both children are synced, but only the ticked dev/a and the ticked leaf dev/c are
        // listed. Each key is the row's name, then #, then its second text. The group itself is
        // not listed, because dev/b is unticked.
        QCOMPARE(store.checkedKeys(&anyDownloaded), QStringList({"dev/a#a", "dev/c#c"}));
        // anyDownloaded is set only by a ticked downloaded child of a group. A downloaded
        // top-level leaf does not set it, even though its own isAnyDownloaded is true.
        QCOMPARE(anyDownloaded, flag);
        QCOMPARE(group->isAnyDownloaded(), flag);
        QCOMPARE(leaf->isAnyDownloaded(), leafDownloaded);

        // The flag is never cleared, and a null flag is allowed.
        anyDownloaded = true;
        store.checkedKeys(&anyDownloaded);
        QVERIFY(anyDownloaded);
        QCOMPARE(store.checkedKeys(nullptr).size(), 2);
    }

    void markSynced()
    {
        TreeRowStore store;
        QtTreeWidgetItem *g1 = groupRow(1);
        QtTreeWidgetItem *g2 = groupRow(2);
        QtTreeWidgetItem *under1 = projectRow(g1, 0, QStringLiteral("one/x"), QStringLiteral("x"));
        QtTreeWidgetItem *under2 = projectRow(g2, 0, QStringLiteral("two/x"), QStringLiteral("x"));
        QtTreeWidgetItem *leaf = searchRow(3, QStringLiteral("three/y"), QStringLiteral("y"));
        store.addItem(g2->id, g2);
        store.addItem(g1->id, g1);
        store.addItem(leaf->id, leaf);

        store.markSynced(QStringLiteral("X"));
        QVERIFY(!under1->synced && !under2->synced); // exact case
        // Matching is case-sensitive, and only the first match in key order is marked. g1 was
        // added after g2 but has the lower key, so under1 is marked and under2 is not.
        store.markSynced(QStringLiteral("x"));
        QVERIFY(under1->synced);
        QVERIFY(!under2->synced); // the first match only
        store.markSynced(QStringLiteral("y"));
        // A top-level leaf can be marked too.
        QVERIFY(leaf->synced);
        // A name that matches no row changes nothing.
        store.markSynced(QStringLiteral("nobody"));
    }

    void isDownloaded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("checkedOut");
        QTest::addColumn<bool>("downloaded");
        // A row counts as downloaded only when it is synced and its folder exists in the
        // workspace.
        QTest::newRow("synced with its checkout") << "dev/a" << true << true << true;
        QTest::newRow("synced, checkout deleted by hand") << "dev/a" << true << false << false;
        QTest::newRow("a folder for a project never synced") << "dev/a" << false << true << false;
        // An empty name points at the workspace root, which exists, so a synced row with it counts
        // as downloaded.
        QTest::newRow("an empty name tests the workspace root") << "" << true << false << true;
    }
    void isDownloaded()
    {
        QFETCH(QString, name);
        QFETCH(bool, synced);
        QFETCH(bool, checkedOut);
        QFETCH(bool, downloaded);
        TreeWorkspace workspace;
        if (checkedOut)
            workspace.checkOut(name);
        QtTreeWidgetItem group(TreeItemId::topLevel(1), QStringLiteral("g"), true);
        QtTreeWidgetItem *row = projectRow(&group, 0, name, QStringLiteral("n"), synced);
        QCOMPARE(row->isDownloaded(), downloaded);
        // The group's hasDownloadedChild follows its single child.
        QCOMPARE(group.hasDownloadedChild(), downloaded);
    }

    // The duplicate-path test follows every way the children change.
    void containsPath()
    {
        TreeRowStore store;
        QtTreeWidgetItem *g1 = groupRow(1);
        projectRow(g1, 0, QStringLiteral("dev/a"), QStringLiteral("a"));
        store.addItem(g1->id, g1);
        QtTreeWidgetItem *leaf = searchRow(3, QStringLiteral("top/only"), QStringLiteral("t"));
        store.addItem(leaf->id, leaf);
        QVERIFY(store.containsPath(QStringLiteral("dev/a")));
        // Paths are compared case-sensitively.
        QVERIFY(!store.containsPath(QStringLiteral("DEV/A")));
        QVERIFY(!store.containsPath(QStringLiteral("top/only"))); // top-level rows are not compared

        // A child added to a row already in the tree, as a group's listing does.
        projectRow(g1, 1, QStringLiteral("dev/b"), QStringLiteral("b"));
        QVERIFY(store.containsPath(QStringLiteral("dev/b")));
        QVERIFY(g1->hasChildPath(QStringLiteral("dev/b")));

        // The same path under a second group; replacing that group keeps the first.
        QtTreeWidgetItem *g2 = groupRow(2);
        projectRow(g2, 0, QStringLiteral("dev/a"), QStringLiteral("a"));
        projectRow(g2, 1, QStringLiteral("dev/only2"), QStringLiteral("o"));
        store.addItem(g2->id, g2);
        QVERIFY(store.containsPath(QStringLiteral("dev/only2")));
        // Replacing g2 with an empty group drops dev/only2. dev/a is still found, because g1 holds
        // it too: the index does not drop a path that another child still holds.
        store.addItem(g2->id, groupRow(2));
        QVERIFY(store.containsPath(QStringLiteral("dev/a")));
        QVERIFY(!store.containsPath(QStringLiteral("dev/only2")));

        // A replaced child takes its path with it.
        auto *renamed = new QtTreeWidgetItem(TreeItemId::child(g1->id, 1), QStringLiteral("dev/c"), QStringLiteral("c"), QString(), false);
        // Index 1 is where dev/b was, so dev/b is replaced and forgotten.
        g1->addChild(renamed->id, renamed);
        QVERIFY(!store.containsPath(QStringLiteral("dev/b")));
        QVERIFY(store.containsPath(QStringLiteral("dev/c")));

        store.clear();
        // clear empties the index along with the rows.
        QVERIFY(!store.containsPath(QStringLiteral("dev/a")));
    }

    // The index grows and forgets correctly with thousands of paths: every
    // child's path is found, a replaced child's path no longer, after growing,
    // replacing and refilling.
    void containsPathAtSize()
    {
        constexpr int kGroups = 3;
        constexpr int kChildren = 2000;
        // Gives a distinct path for each group and child index.
        const auto path = [](int k, int j) { return QStringLiteral("dev/%1/%2").arg(k).arg(j); };
        TreeRowStore store;
        // The second round fills the cleared store again, so the index must work after a clear as
        // well as on first use.
        for (int round = 0; round < 2; ++round) {
            for (int k = 1; k <= kGroups; ++k) {
                QtTreeWidgetItem *group = groupRow(k);
                store.addItem(group->id, group);
                for (int j = 0; j < kChildren; ++j)
                    projectRow(group, j, path(k, j), QStringLiteral("p"));
            }
            // Every other child of the first group is replaced by a row with another path.
            QtTreeWidgetItem *first = store.itemById(TreeItemId::topLevel(1));
            // Even indexes get new paths, so the old path of an even child must be gone while the
            // path of an odd child must stay.
            for (int j = 0; j < kChildren; j += 2)
                projectRow(first, j, QStringLiteral("new/%1").arg(j), QStringLiteral("p"));
            for (int j = 0; j < kChildren; ++j) {
                QCOMPARE(store.containsPath(path(1, j)), j % 2 == 1);
                QCOMPARE(store.containsPath(QStringLiteral("new/%1").arg(j)), j % 2 == 0);
                QVERIFY(store.containsPath(path(kGroups, j)));
            }
            // A group that was never built has no paths.
            QVERIFY(!store.containsPath(path(kGroups + 1, 0)));
            store.clear();
            QVERIFY(!store.containsPath(path(kGroups, 0)));
        }
    }

    // A child replaced again and again by a row of the same path (a group
    // listed anew) leaves its path found once and the others untouched.
    void childReplacedUnderTheSamePath()
    {
        TreeRowStore store;
        QtTreeWidgetItem *group = groupRow(1);
        store.addItem(group->id, group);
        for (int j = 0; j < 100; ++j)
            projectRow(group, j, QStringLiteral("dev/%1").arg(j), QStringLiteral("p"));
        // If these replacements left extra entries for dev/7, dev/7 would still be found after the
        // change below.
        for (int round = 0; round < 1000; ++round)
            projectRow(group, 7, QStringLiteral("dev/7"), QStringLiteral("p"));
        for (int j = 0; j < 100; ++j)
            QVERIFY(store.containsPath(QStringLiteral("dev/%1").arg(j)));
        projectRow(group, 7, QStringLiteral("other/7"), QStringLiteral("p"));
        QVERIFY(!store.containsPath(QStringLiteral("dev/7")));
        QVERIFY(store.containsPath(QStringLiteral("other/7")));
        // Replacing a child never adds one, so there are still 100 children.
        QCOMPARE(group->children().size(), 100);
    }

    void rowsAreFreed()
    {
        {
            TreeRowStore store;
            QtTreeWidgetItem *g1 = groupRow(1);
            projectRow(g1, 0, QStringLiteral("a"), QStringLiteral("a"));
            projectRow(g1, 1, QStringLiteral("b"), QStringLiteral("b"));
            store.addItem(g1->id, g1);
            store.addItem(TreeItemId::topLevel(2), groupRow(2));
            // These are the two groups and the two children of g1.
            QCOMPARE(CountedRow::alive, 4);

            // Replaced under an existing id: the old row and its children go.
            store.addItem(g1->id, groupRow(1));
            // The old g1 and its two children are freed; the new g1 and g2 remain.
            QCOMPARE(CountedRow::alive, 2);
            QtTreeWidgetItem *g2 = store.itemById(TreeItemId::topLevel(2));
            QtTreeWidgetItem *child = projectRow(g2, 0, QStringLiteral("c"), QStringLiteral("c"));
            g2->addChild(child->id, child); // the same row again is kept
            // d replaces c at index 0 and c is freed, leaving g1, g2 and d alive.
            projectRow(g2, 0, QStringLiteral("d"), QStringLiteral("d"));
            QCOMPARE(CountedRow::alive, 3);
            // Adding g2 again under its own id must not free it, since g2 is used below.
            store.addItem(g2->id, g2);
            // A null row is not stored: the store still has two rows and g2 still has one child.
            store.addItem(TreeItemId::topLevel(5), nullptr);
            g2->addChild(TreeItemId::child(g2->id, 3), nullptr);
            QCOMPARE(store.items().size(), 2);
            QCOMPARE(g2->children().size(), 1);

            store.clear();
            QCOMPARE(CountedRow::alive, 0);
            QVERIFY(store.isEmpty());

            store.addItem(TreeItemId::topLevel(1), groupRow(1));
        }
        QCOMPARE(CountedRow::alive, 0); // the store's end frees its rows
    }

    // Children are kept and walked in id order whatever order they come in;
    // a child added again under a taken id replaces (and frees) the old one.
    void childrenInIdOrder_data()
    {
        QTest::addColumn<QVector<int>>("order"); // child indexes, in the order they are added
        QTest::newRow("ascending") << QVector<int>{0, 1, 2, 3};
        QTest::newRow("descending") << QVector<int>{3, 2, 1, 0};
        QTest::newRow("mixed") << QVector<int>{2, 0, 3, 1};
        QTest::newRow("replaced first, middle, last") << QVector<int>{0, 1, 2, 0, 1, 2};
        QTest::newRow("replaced after a gap") << QVector<int>{5, 1, 9, 5, 3, 1};
    }
    void childrenInIdOrder()
    {
        QFETCH(QVector<int>, order);
        TreeRowStore store;
        QtTreeWidgetItem *group = groupRow(1);
        store.addItem(group->id, group);
        QMap<int, QtTreeWidgetItem *> expected; // the last row put under each id
        // Each added row gets its own path p<k>, so a replaced row's path can be told apart from
        // the path of the row that replaced it.
        for (int k = 0; k < order.size(); ++k)
            expected.insert(TreeItemId::child(group->id, order.at(k)),
                            projectRow(group, order.at(k), QStringLiteral("p%1").arg(k), QStringLiteral("p%1").arg(k)));

        // The count is the group plus one row per distinct id, because every replaced row has been
        // freed.
        QCOMPARE(CountedRow::alive, 1 + expected.size());
        QCOMPARE(group->children().size(), expected.size());
        QList<int> ids;
        QList<QtTreeWidgetItem *> rows;
        for (auto it = group->children().cbegin(); it != group->children().cend(); ++it) {
            ids << it.key();
            rows << *it;
        }
        QCOMPARE(ids, expected.keys());
        QCOMPARE(rows, expected.values());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(group->children().value(it.key()), it.value());
            QCOMPARE(store.rowById(it.key()), it.value());
            // Every surviving row's path is in the store's index.
            QVERIFY(store.containsPath(it.value()->name));
        }
        // No row of the data adds index 4, so its look-up gives null.
        QCOMPARE(group->children().value(TreeItemId::child(group->id, 4)), nullptr);
        QCOMPARE(group->children().lastKey(), expected.lastKey());
        QCOMPARE(group->children().first(), expected.first());
        for (int k = 0; k < order.size(); ++k) { // a replaced child's path is forgotten
            const QString path = QStringLiteral("p%1").arg(k);
            // p<k> is found only while row k is still the row under its id. In the row replaced
            // after a gap, p0 and p1 are gone, because ids 5 and 1 were added again.
            QCOMPARE(store.containsPath(path), expected.value(TreeItemId::child(group->id, order.at(k)))->name == path);
        }
    }

    // A row that belongs somewhere already is refused, so it is never freed twice.
    void rowIsNotOwnedTwice()
    {
        TreeRowStore store;
        QtTreeWidgetItem *g1 = groupRow(1);
        QtTreeWidgetItem *child = projectRow(g1, 0, QStringLiteral("a"), QStringLiteral("a"));
        store.addItem(g1->id, g1);
        // child already belongs to g1, so the store refuses it, and g1 is refused under a second
        // id; the store still holds only g1.
        store.addItem(TreeItemId::topLevel(9), child);
        store.addItem(TreeItemId::topLevel(9), g1);
        QCOMPARE(store.items().size(), 1);
        QtTreeWidgetItem *g2 = groupRow(2);
        store.addItem(g2->id, g2);
        // A parent refuses rows the same way: a child of g1 and g1 itself, a top-level row, are
        // both turned away.
        g2->addChild(child->id, child);
        g2->addChild(TreeItemId::child(g2->id, 0), g1);
        QVERIFY(g2->children().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTreeRowStore)
#include "tst_treerowstore.moc"
