/*
 * Tests AddressPath's pure helpers without an application object. It checks three things:
 * splitting a path on the ASCII '>' into segments that keep their empty parts, laying out one
 * rectangle per segment from measured text widths, and joining the segments up to a chosen index
 * into a slash-terminated path. Each data slot pairs an input with its expected result.
 */
#include "addresspath.h"

#include <QtTest>

class TestAddressPath : public QObject
{
    Q_OBJECT
private slots:
    void segments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("category and product") << "开发板>STM32" << QStringList{"开发板", "STM32"};
        QTest::newRow("two separators in a row keep an empty middle") << "A>>B" << QStringList{"A", "", "B"};
        QTest::newRow("empty path is one empty segment") << "" << QStringList{""};
        QTest::newRow("trailing separator keeps an empty last") << "A>" << QStringList{"A", ""};
        QTest::newRow("no separator") << "搜索结果" << QStringList{"搜索结果"};
        QTest::newRow("full-width bracket is no separator") << "A》B" << QStringList{"A》B"};
    }
    void segments()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, segments);
        QCOMPARE(AddressPath::segments(path), segments);
    }

    void segmentRects()
    {
        // Separator 7 px wide, texts 20, 0 and 35 px, height 22.
        const QVector<QRect> rects = AddressPath::segmentRects({20, 0, 35}, 7, 22);
        QCOMPARE(rects.size(), 3);
        // Each width is the text width plus 17 (20→37, 0→17, 35→52). QRect::right() is x + width −
        // 1, so right() + 2 leaves one free pixel: 1 + 37 + 1 = 39 for the second rectangle, and
        // 39 + 17 + 1 = 57 for the third.
        QCOMPARE(rects.at(0), QRect(1, 0, 37, 22));
        QCOMPARE(rects.at(1), QRect(rects.at(0).right() + 2, 0, 17, 22));
        QCOMPARE(rects.at(2), QRect(rects.at(1).right() + 2, 0, 52, 22));
        QCOMPARE(rects.at(2).x(), 57);
        QVERIFY(AddressPath::segmentRects({}, 7, 22).isEmpty());
    }

    void pathUpTo_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        const QStringList ab{"A", "B"};
        QTest::newRow("second of two") << ab << 1 << "A/B/";
        QTest::newRow("first") << ab << 0 << "A/";
        QTest::newRow("nothing current") << ab << -1 << "";
        QTest::newRow("no segments") << QStringList() << 0 << "";
        // The index is clamped to the last segment, and a negative index or an empty list gives an
        // empty path.
        QTest::newRow("index past the end stops at the last segment") << ab << 5 << "A/B/";
        QTest::newRow("empty segments keep their slash") << QStringList{"A", "", "B"} << 2 << "A//B/";
        QTest::newRow("one empty segment") << QStringList{""} << 0 << "/";
    }
    void pathUpTo()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, index);
        QFETCH(QString, path);
        QCOMPARE(AddressPath::pathUpTo(texts, index), path);
    }
};

QTEST_APPLESS_MAIN(TestAddressPath)
#include "tst_addresspath.moc"
