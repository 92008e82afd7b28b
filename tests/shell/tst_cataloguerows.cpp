// Catalogue files into product tree rows, without a window.
#include "cataloguerows.h"
#include "qttreewidgetitem.h"
#include "treeitemid.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// JSON written with single quotes, to keep the tables readable.
QByteArray quoted(const char *text)
{
    // Every single quote becomes a double quote, so a table string cannot hold a literal
    // apostrophe; for example "{'A': []}" turns into {"A": []} before it is written to the file.
    return QByteArray(text).replace('\'', '"');
}

// "id name" for the category, then "  id name|link|json-name" per product,
// where json-name is the kept object's "productName" (or "-" when absent).
QStringList describe(const QtTreeWidgetItem *category)
{
    // A null row, which categoryRow returns for input it cannot use, prints as the single line
    // "none", so those table rows expect exactly {"none"}.
    if (!category)
        return {QStringLiteral("none")};
    // The id prints in hex without padding, then the name; " leaf" is added only when the category
    // is not a group row. For example, id 0x10000 with name "Empty" prints "10000 Empty", and a
    // category built as a leaf would fail the comparison.
    QStringList lines{QStringLiteral("%1 %2%3").arg(category->id, 0, 16).arg(category->name,
                                                       category->isGroupRow() ? QString() : QStringLiteral(" leaf"))};
    for (const QtTreeWidgetItem *product : category->children()) {
        // The productName is read back from the JSON kept on the row; an element that is not an
        // object gives a null value, which prints "-".
        const QJsonValue kept = product->itemJson().toObject().value(QStringLiteral("productName"));
        // The group field fills the link column, and the table rows expect the productLink there.
        // For example, child 0x10002 named "Board B" without a link prints "  10002 Board B||Board
        // B".
        lines << QStringLiteral("  %1 %2|%3|%4")
                     .arg(product->id, 0, 16)
                     .arg(product->name, product->group, kept.isString() ? kept.toString() : QStringLiteral("-"));
        // Each product must be a leaf with an empty descript and an object as its JSON; breaking
        // any of these adds a line that no expected list holds, so the comparison fails.
        if (product->isGroupRow() || !product->descript.isEmpty() || !product->itemJson().isObject())
            lines << QStringLiteral("  bad product row");
    }
    return lines;
}

} // namespace

class TestCatalogueRows : public QObject
{
    Q_OBJECT

private slots:
    // The id column is the category id passed to categoryRow; the expected children count up by
    // one from it, 0x10000 then 0x10001 and 0x10002.
    void categoryRow_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("products with and without a link")
            << quoted("{'开发板': [{'productName': 'Board A', 'productLink': 'http://127.0.0.1:9/a'}, {'productName': 'Board B'}]}")
            << 0x10000
            << QStringList{"10000 开发板", "  10001 Board A|http://127.0.0.1:9/a|Board A", "  10002 Board B||Board B"};
        // "Alpha" sorts before "Zeta", so Alpha names the category and the product under Zeta
        // never appears.
        QTest::newRow("the smallest key names the category, only its array is read")
            << quoted("{'Zeta': [{'productName': 'z'}], 'Alpha': [{'productName': 'a'}]}") << 0x20000
            << QStringList{"20000 Alpha", "  20001 a||a"};
        QTest::newRow("an empty product array: a category without products")
            << quoted("{'Empty': []}") << 0x30000 << QStringList{"30000 Empty"};
        QTest::newRow("a value that is no array gives no products")
            << quoted("{'Odd': {'productName': 'x'}}") << 0x10000 << QStringList{"10000 Odd"};
        // The number 1 and the string 's' still use ids 0x10001 and 0x10003; the number 7 given as
        // productLink leaves the link column empty.
        QTest::newRow("elements that are no objects give empty rows, ids keep counting")
            << quoted("{'Mixed': [1, {'productName': 'p', 'productLink': 7}, 's']}") << 0x10000
            << QStringList{"10000 Mixed", "  10001 ||-", "  10002 p||p", "  10003 ||-"};
        // This row and the three after it all expect a null row: an empty object, an array root,
        // text cut off mid-JSON, and an empty first key.
        QTest::newRow("an empty object") << quoted("{}") << 0x10000 << QStringList{"none"};
        QTest::newRow("an array as the root") << quoted("[{'A': []}]") << 0x10000 << QStringList{"none"};
        QTest::newRow("not JSON") << quoted("{'A': [") << 0x10000 << QStringList{"none"};
        QTest::newRow("an empty first key") << quoted("{'': [], 'B': []}") << 0x10000 << QStringList{"none"};
    }
    void categoryRow()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, id);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("c.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // The test owns the returned row and frees it at scope end; describe also accepts the null
        // result.
        const std::unique_ptr<QtTreeWidgetItem> category(CatalogueRows::categoryRow(id, file.fileName()));
        QCOMPARE(describe(category.get()), rows);
    }

    void entriesThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.json";
        QTest::newRow("a directory named like a catalogue file") << "folder.json";
    }
    void entriesThatAreNoFiles()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
        // The folder exists for both rows, so only the name decides: a path that does not exist
        // and a directory both give null.
        QVERIFY(!CatalogueRows::categoryRow(0x10000, dir.filePath(name)));
    }

    // A category holds at most as many products as the id scheme has room for.
    void productsPastTheLastId()
    {
        QJsonArray products;
        // The loop runs kLastChildIndex + 2 times, one product more than the id scheme can number.
        for (int j = 0; j <= TreeItemId::kLastChildIndex + 1; ++j)
            products.append(QJsonObject{{QStringLiteral("productName"), QString::number(j)}});
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("Big"), products}}).toJson(QJsonDocument::Compact));
        file.close();

        // The last top-level index puts the children at the upper edge of the id range.
        const int id = TreeItemId::topLevel(TreeItemId::kLastTopLevelIndex);
        const std::unique_ptr<QtTreeWidgetItem> category(CatalogueRows::categoryRow(id, file.fileName()));
        QVERIFY(category);
        // The extra product is dropped: child k gets id + 1 + k for k from 0 to kLastChildIndex.
        QCOMPARE(category->children().size(), TreeItemId::kLastChildIndex + 1);
        QCOMPARE(category->children().lastKey(), id + 1 + TreeItemId::kLastChildIndex);
        // parentOf maps the largest child id back to this category, so no child id spills into the
        // range of the next category.
        QCOMPARE(TreeItemId::parentOf(category->children().lastKey()), id);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueRows)
#include "tst_cataloguerows.moc"
