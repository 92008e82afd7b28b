/*
 * Checks ListRowLayout and ListGeometry. ListRowLayout places each row of an id-keyed map of
 * QtListWidgetItem rows, top to bottom, at a given view width and writes the rects back into the
 * rows. ListGeometry keeps the same placement up to date one change at a time. Each test builds
 * rows with the Rows helper and lays them out with a ListMetrics. It then compares row tops,
 * log-area rects, the total height and the ids whose log is shown. firstRowReaching is checked
 * against a layout traced by hand, and the incremental geometry against a whole layout of the same
 * rows after each scripted series of changes.
 */
#include "downloadtask.h"
#include "listrowlayout.h"
#include "liststyle.h"
#include "qtlistwidgetitem.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {
// Rows 1..count owned by the test.
struct Rows
{
    // The vector owns every item, while map holds plain pointers in key order, so a test can drop
    // or re-key a row in map and the item stays alive.
    explicit Rows(int count)
    {
        for (int id = 1; id <= count; ++id) {
            owned.push_back(std::make_unique<QtListWidgetItem>(id, QStringLiteral("path%1").arg(id),
                                                               QStringLiteral("name%1").arg(id)));
            map.insert(id, owned.back().get());
        }
    }
    // QMap::value gives nullptr for an id no longer in map, such as one re-keyed as finished.
    QtListWidgetItem *operator[](int id) const { return map.value(id); }
    std::vector<std::unique_ptr<QtListWidgetItem>> owned;
    QMap<int, QtListWidgetItem *> map;
};

// Tops come out in ascending id order, since QMap iterates by key.
QList<int> tops(const Rows &rows)
{
    QList<int> result;
    for (QtListWidgetItem *row : rows.map)
        result.append(row->rowRect().top());
    return result;
}
} // namespace

class TestListRowLayout : public QObject
{
    Q_OBJECT
private slots:
    void rowTops_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QList<int>>("expectedTops");
        QTest::addColumn<int>("minimumHeight");
        // Traced: the first top is margin - 1 = 9, and a QRect's bottom is top + height - 1 = 53,
        // so with spacing 10 the next top is 63. minimumHeight is 3 * (45 + 10) = 165.
        QTest::newRow("task list") << int(ListStyle::Tasks) << 45 << 10 << 10 << QList<int>{9, 63, 117} << 165;
        // With spacing 0 the next top equals the previous bottom, 53, so neighbouring rows share
        // one pixel line; the height is 3 * 45 = 135.
        QTest::newRow("link list rows share a line")
            << int(ListStyle::Links) << 45 << 10 << 0 << QList<int>{9, 53, 97} << 135;
        QTest::newRow("cloud links") << int(ListStyle::CloudLinks) << 85 << 10 << 0 << QList<int>{9, 93, 177} << 255;
    }

    void rowTops()
    {
        QFETCH(int, style);
        QFETCH(int, height);
        QFETCH(int, margin);
        QFETCH(int, spacing);
        QFETCH(QList<int>, expectedTops);
        QFETCH(int, minimumHeight);
        Rows rows(3);
        // ListMetrics takes height, spacing, margin and style in that order, not the order of the
        // data columns.
        const ListLayout layout = ListRowLayout::layout(rows.map, 600, ListMetrics{height, spacing, margin, style});
        QCOMPARE(tops(rows), expectedTops);
        QCOMPARE(layout.height, minimumHeight);
        QCOMPARE(rows[1]->rowRect(), QRect(margin, margin - 1, 600 - 2 * margin, height));
        QVERIFY(layout.logShownIds.isEmpty());
    }

    // The first task downloads: its log area opens under it.
    void logAreaPushesTheNextRows()
    {
        Rows rows(3);
        rows[1]->setState(DownloadState::Downloading);
        const ListLayout layout = ListRowLayout::layout(rows.map, 600, ListMetrics{45, 10, 10, ListStyle::Tasks});
        // Row 1's log area hangs from its bottom at 53 with height 140, so its row entry ends at
        // 192 and row 2 starts one spacing later, at 202. The total grows by those 140.
        QCOMPARE(tops(rows), (QList<int>{9, 202, 256}));
        QCOMPARE(rows[1]->logRect(), QRect(10, 53, 580, 140));
        QCOMPARE(layout.height, 55 * 3 + 140);
        QCOMPARE(layout.logShownIds, QVector<int>{1});
        QCOMPARE(layout.rows.at(0).bottom, 192);
        QVERIFY(rows[2]->logRect().isNull());

        // The task ends with its log closed: the area goes.
        rows[1]->setState(DownloadState::Finished);
        ListRowLayout::layout(rows.map, 600, ListMetrics{45, 10, 10, ListStyle::Tasks});
        QVERIFY(rows[1]->logRect().isNull());
        QCOMPARE(tops(rows), (QList<int>{9, 63, 117}));

        // Laid out into the storage of the layout with the area, nothing of it stays.
        ListLayout reused = layout;
        // reused is a copy that still holds row 1's log entry and bottom 192; the checks require
        // layoutInto to overwrite each row entry and empty logShownIds rather than keep them.
        ListRowLayout::layoutInto(&reused, rows.map, 600, ListMetrics{45, 10, 10, ListStyle::Tasks});
        QCOMPARE(reused.height, 55 * 3);
        QVERIFY(reused.logShownIds.isEmpty());
        QCOMPARE(reused.rows.size(), 3);
        QCOMPARE(reused.rows.at(0).bottom, 53);
    }

    // Link lists never give a row a log area, whatever its state.
    void linkListsHaveNoLogArea()
    {
        Rows rows(2);
        rows[1]->setState(DownloadState::Downloading);
        const ListLayout layout = ListRowLayout::layout(rows.map, 300, ListMetrics{45, 0, 10, ListStyle::Links});
        QVERIFY(rows[1]->logRect().isNull());
        QVERIFY(layout.logShownIds.isEmpty());
    }

    void movingARowForgetsItsTextPlaces()
    {
        Rows rows(2);
        // The rects are set after a first layout. A second layout of the same rows must keep them,
        // and only a row that moves loses them.
        ListRowLayout::layout(rows.map, 300, ListMetrics{45, 0, 10, ListStyle::CloudLinks});
        rows[2]->setLinkRect(QRect(20, 60, 50, 10));
        rows[2]->setCodeRect(QRect(20, 80, 30, 10));
        ListRowLayout::layout(rows.map, 300, ListMetrics{45, 0, 10, ListStyle::CloudLinks});
        QVERIFY(rows[2]->linkRect().isValid()); // did not move
        rows.map.remove(1);
        ListRowLayout::layout(rows.map, 300, ListMetrics{45, 0, 10, ListStyle::CloudLinks});
        QVERIFY(rows[2]->linkRect().isNull());
        QVERIFY(rows[2]->codeRect().isNull());
    }

    void firstRowReaching()
    {
        Rows rows(3);
        rows[2]->setState(DownloadState::Downloading);
        const ListLayout layout = ListRowLayout::layout(rows.map, 600, ListMetrics{45, 10, 10, ListStyle::Tasks});
        // Rows 9-53, 63-107 with its log 107-246, 256-300.
        QCOMPARE(ListRowLayout::firstRowReaching(layout.rows, -5), 0);
        // Gives the index of the first row whose bottom, log area included, is >= y. A y above
        // every row gives 0, a y in a gap (54) gives the next row, and a y past the last bottom
        // (301) gives the row count, 3.
        QCOMPARE(ListRowLayout::firstRowReaching(layout.rows, 53), 0);
        QCOMPARE(ListRowLayout::firstRowReaching(layout.rows, 54), 1);
        QCOMPARE(ListRowLayout::firstRowReaching(layout.rows, 246), 1);
        QCOMPARE(ListRowLayout::firstRowReaching(layout.rows, 247), 2);
        QCOMPARE(ListRowLayout::firstRowReaching(layout.rows, 301), 3);
    }

    // A geometry changed a row at a time (a task starts, ends and moves to
    // the finished section, a row goes) places every row where a whole
    // layout of the same rows puts it.
    void geometryFollowsChanges_data()
    {
        QTest::addColumn<QStringList>("steps"); // "start N", "end N", "remove N"
        QTest::newRow("a task starts") << QStringList{"start 1"};
        QTest::newRow("it ends and moves to the end") << QStringList{"start 1", "end 1"};
        QTest::newRow("the queue runs on") << QStringList{"start 1", "end 1", "start 2", "end 2", "start 3"};
        QTest::newRow("a row above an open area goes") << QStringList{"start 3", "remove 1"};
        QTest::newRow("the running row goes") << QStringList{"start 2", "remove 2"};
    }
    void geometryFollowsChanges()
    {
        QFETCH(QStringList, steps);
        const ListMetrics metrics{45, 10, 10, ListStyle::Tasks};
        Rows rows(5);
        ListGeometry geometry;
        geometry.setMetrics(metrics);
        geometry.setViewWidth(600);
        geometry.reset(rows.map.keys().toVector(), {});
        for (const QString &step : qAsConst(steps)) {
            const int id = step.section(QLatin1Char(' '), 1).toInt();
            QtListWidgetItem *row = rows.map.value(id);
            QVERIFY(row);
            if (step.startsWith(QLatin1String("start"))) {
                row->setState(DownloadState::Downloading);
                // The state goes on the item because a whole layout reads it from there; the
                // geometry is told separately, and it must report true for a task that has just
                // started.
                QVERIFY(geometry.setLogShown(id, true));
            } else if (step.startsWith(QLatin1String("end"))) {
                row->setState(DownloadState::Finished);
                // Ending re-keys the row as DownloadTaskId::finished(id) in both the map and the
                // geometry. The map's key order then decides where a whole layout puts it, and the
                // geometry has to insert it at that same place.
                rows.map.remove(id);
                rows.map.insert(DownloadTaskId::finished(id), row);
                geometry.remove(id);
                geometry.insert(DownloadTaskId::finished(id));
            } else {
                rows.map.remove(id);
                geometry.remove(id);
            }
        }
        const ListLayout whole = ListRowLayout::layout(rows.map, 600, metrics);
        QCOMPARE(geometry.count(), rows.map.size());
        QCOMPARE(geometry.height(), whole.height);
        QCOMPARE(geometry.logShownIds(), whole.logShownIds);
        for (auto it = rows.map.cbegin(); it != rows.map.cend(); ++it) {
            QCOMPARE(geometry.rowRect(it.key()), it.value()->rowRect());
            QCOMPARE(geometry.logRect(it.key()), it.value()->logRect());
        }
        // y steps by 7 from 5 above the top to 5 past the height, so both ends and points inside
        // rows, logs and gaps are all sampled.
        for (int y = -5; y <= whole.height + 5; y += 7)
            QCOMPARE(geometry.firstRowReaching(y), ListRowLayout::firstRowReaching(whole.rows, y));
    }
};

QTEST_APPLESS_MAIN(TestListRowLayout)
#include "tst_listrowlayout.moc"
