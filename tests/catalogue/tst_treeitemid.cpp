/*
 * Checks how TreeItemId packs rows into int ids. Top-level row k is k shifted into the upper 16
 * bits, child j adds j + 1 in the lower bits, and any index out of range gives kNone. Each valid
 * id is also checked with isTopLevel and parentOf.
 */
#include "treeitemid.h"

#include <QtTest>

class TestTreeItemId : public QObject
{
    Q_OBJECT
private slots:
    void topLevel_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("id");
        QTest::newRow("first row") << 1 << 0x10000;
        QTest::newRow("last row the scheme allows") << 0x7fff << 0x7fff0000;
        // 0x8000 shifted left by 16 is 0x80000000, the sign bit of int, so 0x7fff is the highest
        // k.
        QTest::newRow("one past the last would reach bit 31") << 0x8000 << TreeItemId::kNone;
        QTest::newRow("k starts at 1") << 0 << TreeItemId::kNone;
    }
    void topLevel()
    {
        QFETCH(int, k);
        QFETCH(int, id);
        QCOMPARE(TreeItemId::topLevel(k), id);
        if (id != TreeItemId::kNone) {
            QVERIFY(TreeItemId::isTopLevel(id));
            QCOMPARE(TreeItemId::parentOf(id), id);
        }
    }

    void child_data()
    {
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("j");
        QTest::addColumn<int>("id");
        QTest::newRow("first child") << 0x10000 << 0 << 0x10001;
        QTest::newRow("last child the scheme allows") << 0x10000 << 0xfffe << 0x1ffff;
        // j + 1 = 0x10000 no longer fits in the low 16 bits, so 0xfffe is the highest child index.
        QTest::newRow("one more would carry into the next row") << 0x10000 << 0xffff << TreeItemId::kNone;
        QTest::newRow("last child of the last row") << 0x7fff0000 << 0xfffe << 0x7fffffff;
        // Only top-level ids take children.
        QTest::newRow("a child has no children") << 0x10001 << 0 << TreeItemId::kNone;
        QTest::newRow("negative index") << 0x10000 << -1 << TreeItemId::kNone;
    }
    void child()
    {
        QFETCH(int, parent);
        QFETCH(int, j);
        QFETCH(int, id);
        QCOMPARE(TreeItemId::child(parent, j), id);
        if (id != TreeItemId::kNone) {
            QVERIFY(!TreeItemId::isTopLevel(id));
            QCOMPARE(TreeItemId::parentOf(id), parent);
        }
    }
};

QTEST_APPLESS_MAIN(TestTreeItemId)
#include "tst_treeitemid.moc"
