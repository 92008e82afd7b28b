/*
 * Tests CatalogueReader::readAll and ProductInfo::fromJson with QtTest data tables. Each row
 * builds a fresh "sys_groups" folder inside a QTemporaryDir and fills it with files, directories,
 * links or a pipe. The describe helpers then turn the result into short strings, so one
 * QStringList comparison states the whole reading. A category reads as "name@id:count", with the
 * id in hexadecimal; a product reads as five lines, one per part. Skipped-file tests go through
 * expectBesideOther: it adds a good a.json and captures the debug output, so each row checks that
 * only b.json drops out and that the logged reason is right.
 */
#include "cataloguereader.h"
#include "debuglines.h"
#include "productinfo.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Files = QMap<QString, QByteArray>; // name -> content; a null content makes a directory

namespace {

// "name@id:products" per category, in listing order.
QStringList describe(const QVector<CatalogueCategory> &categories)
{
    QStringList lines;
    for (const CatalogueCategory &category : categories)
        lines << QStringLiteral("%1@%2:%3").arg(category.name).arg(category.id, 0, 16).arg(category.products.size());
    return lines;
}

// An empty vector gives an empty string, so a row with no links ends in a space after its flag.
// Cloud links expect "link#code" here, which shows that the code arrives inside link.link.
QString describeLinks(const QVector<ProductLink> &links)
{
    QStringList parts;
    for (const ProductLink &link : links)
        parts << link.title + QLatin1Char('>') + link.link;
    return parts.join(QLatin1Char(';'));
}

// One line per part of the product, so a table row states the whole reading.
QStringList describe(const ProductInfo &product)
{
    QStringList groups;
    for (const ProductGroup &group : product.groups)
        groups << QStringLiteral("%1:%2/%3/%4/%5")
                      .arg(group.index)
                      .arg(group.groupName, group.descript, group.group, group.warning);
    // The has* flags are printed apart from the lists because a non-empty array whose elements are
    // all skipped sets the flag but yields no rows.
    const auto flag = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
    return {product.productName + QLatin1Char('|') + product.productLink,
            QStringLiteral("groups ") + flag(product.hasGroups) + QLatin1Char(' ') + groups.join(QLatin1Char(';')),
            QStringLiteral("docs ") + flag(product.hasDocuments) + QLatin1Char(' ') + describeLinks(product.documents),
            QStringLiteral("videos ") + flag(product.hasVideos) + QLatin1Char(' ') + describeLinks(product.videos),
            QStringLiteral("clouds ") + flag(product.hasCloudLinks) + QLatin1Char(' ') + describeLinks(product.cloudLinks)};
}

} // namespace

// JSON written with single quotes, to keep the tables readable.
static QByteArray json(const char *text)
{
    // Every single quote becomes a double quote, so text in these tables cannot hold a literal
    // apostrophe.
    return QByteArray(text).replace('\'', '"');
}

class TestCatalogueReader : public QObject
{
    Q_OBJECT
private:
    // With a good a.json ("Other") put beside the b.json under test: b.json
    // loads ("开发板", two products) when why is empty; else it alone is
    // skipped, and the one debug line names it and says why (a pattern).
    static void expectBesideOther(const QString &catalogue, const QString &why)
    {
        // a.json sorts before b.json, so it takes the first id, 10000, and a loading b.json takes
        // 20000.
        QFile other(catalogue + QStringLiteral("/a.json"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(json("{'Other': []}"));
        other.close();

        // This is created before readAll so that lines() afterwards holds what the read logged; a
        // loading b.json must log nothing.
        const DebugLines debug;
        const QStringList categories = describe(CatalogueReader::readAll(catalogue));
        const QStringList lines = DebugLines::lines();
        if (why.isEmpty()) {
            QCOMPARE(categories, (QStringList{"Other@10000:0", "开发板@20000:2"}));
            QCOMPARE(lines, QStringList());
            return;
        }
        QCOMPARE(categories, QStringList{"Other@10000:0"}); // the other file still loads
        QCOMPARE(lines.size(), 1);
        // The path is escaped so it matches literally, while why stays a pattern, so rows can
        // leave parts such as parse offsets open. Only the start of the line is anchored, so text
        // after the reason is allowed.
        const QRegularExpression expected(QStringLiteral("^catalogue: skipped %1: %2")
                                              .arg(QRegularExpression::escape(QDir(catalogue).absoluteFilePath(
                                                       QStringLiteral("b.json"))),
                                                   why));
        // The actual debug line goes into the failure message, so a mismatch shows what was
        // logged.
        QVERIFY2(expected.match(lines.constFirst()).hasMatch(), qPrintable(lines.constFirst()));
    }

private slots:
    void categories_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("expected");
        const QByteArray one = json("{'One': [{'productName': 'p'}]}");
        // Empty objects still count as products: Two reads with a count of 2.
        const QByteArray two = json("{'Two': [{}, {}]}");

        // D.JSON is listed and sorted among lowercase names, so both the suffix test and the name
        // order ignore case. c.txt takes no position, so D.JSON gets 30000, not 40000.
        QTest::newRow("name order ignores case; other suffixes are not listed")
            << Files{{"b.json", two}, {"A.json", one}, {"c.txt", one}, {"D.JSON", json("{'Three': []}")}}
            << QStringList{"One@10000:1", "Two@20000:2", "Three@30000:0"};
        // The null value makes b.json a directory. It adds nothing, yet c.json still gets 30000,
        // not 20000.
        QTest::newRow("a directory named like a file keeps its position")
            << Files{{"a.json", one}, {"b.json", QByteArray()}, {"c.json", two}}
            << QStringList{"One@10000:1", "Two@30000:2"};
        // b to f each fail differently: not JSON, an empty object, an array root, an empty
        // smallest key (even though "x" follows it), and an empty file. g.json, listed seventh,
        // gets 70000.
        QTest::newRow("files that add no category keep their positions")
            << Files{{"a.json", one},
                     {"b.json", "not json"},
                     {"c.json", "{}"},
                     {"d.json", "[1, 2]"},
                     {"e.json", json("{'': [], 'x': []}")},
                     {"f.json", ""},
                     {"g.json", two}}
            << QStringList{"One@10000:1", "Two@70000:2"};
        // Only the smallest key is used and the other keys are dropped: Alpha's one product is
        // read, and Zeta's three are not.
        QTest::newRow("the smallest key names the category, whatever the text order")
            << Files{{"a.json", json("{'Zeta': [1, 2, 3], 'Alpha': [{}], 'beta': []}")}} << QStringList{"Alpha@10000:1"};
        // 'Z' (0x5A) comes before 'b' (0x62), and both come before any CJK code unit, so Z names
        // the category.
        QTest::newRow("keys compare by code units: upper case before lower, ASCII before CJK")
            << Files{{"a.json", json("{'开发板': [], 'b': [], 'Z': [{}]}")}} << QStringList{"Z@10000:1"};
        QTest::newRow("a category whose value is not an array has no products")
            << Files{{"a.json", json("{'Boards': {'productName': 'x'}}")}} << QStringList{"Boards@10000:0"};
        // b.json gets 10000, so the hidden file does not take a position either.
        QTest::newRow("hidden entries are not listed") << Files{{".a.json", one}, {"b.json", two}}
                                                       << QStringList{"Two@10000:2"};
        QTest::newRow("no directory") << Files{} << QStringList{};
    }
    void categories()
    {
        QFETCH(Files, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString catalogue = dir.filePath(QStringLiteral("sys_groups"));
        // With no files the folder is never made, so the "no directory" row reads a path that does
        // not exist.
        if (!files.isEmpty())
            QVERIFY(QDir().mkpath(catalogue));
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = catalogue + QLatin1Char('/') + it.key();
            // A null QByteArray marks a directory. The empty-file row uses "", which is empty but
            // not null, so it makes a file.
            if (it.value().isNull()) {
                QVERIFY(QDir().mkpath(path));
                continue;
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
        QCOMPARE(describe(CatalogueReader::readAll(catalogue)), expected);
    }

    // A file that gives no category is skipped without a word to the user,
    // but the debug log names it and says why; a file that loads says nothing.
    void skippedFilesAreNamed_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: a directory
        QTest::addColumn<QString>("why");        // empty: the file loads
        const QByteArray whole = json("{'开发板': [{'productName': 'Board A', 'productLink': 'https://x/a'},"
                                      " {'productName': 'Board B'}]}");
        // Half of the valid text fails to parse. The pattern expects the parser's message, the
        // byte offset, the file size (half of whole) and a hint that the file was cut short.
        QTest::newRow("cut in half") << whole.left(whole.size() / 2)
                                     << QStringLiteral("it is not valid JSON \\(.* at byte \\d+ of %1; cut short\\?\\)")
                                            .arg(whole.size() / 2);
        QTest::newRow("empty") << QByteArray("") << "it is not valid JSON";
        QTest::newRow("an array at the root") << QByteArray("[]") << "it has no object at its root";
        QTest::newRow("an empty object") << QByteArray("{}") << "it names no category";
        QTest::newRow("an empty first key") << json("{'': []}") << "it names its category with an empty key";
        QTest::newRow("a directory") << QByteArray() << "it cannot be read";
        // An empty why makes expectBesideOther expect both categories and no debug line.
        QTest::newRow("whole") << whole << "";
    }
    void skippedFilesAreNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString catalogue = dir.filePath(QStringLiteral("sys_groups"));
        QVERIFY(QDir().mkpath(catalogue));
        const QString path = catalogue + QStringLiteral("/b.json");
        if (content.isNull()) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        expectBesideOther(catalogue, why);
    }

    // The checkout comes from outside: an entry that is no regular file, or
    // one too large to be a catalogue file, is skipped like a file cut short,
    // without being read and without holding up the start.
    void irregularEntries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why"); // empty: the file loads

        const QString link = QStringLiteral("it is a link, which is not followed");
        QTest::newRow("a link to /dev/zero") << "link:/dev/zero" << link;
        QTest::newRow("a link to a catalogue file") << "link:small" << link;
        QTest::newRow("a link to a file past the size") << "link:large" << link;
        // Never waited on for a writer. (A pipe or a dangling link itself is
        // not listed at all.)
        QTest::newRow("a link to a pipe") << "link:pipe" << link;
        // One byte past kMaxFileBytes is skipped while exactly kMaxFileBytes loads, so the limit
        // includes its own value.
        QTest::newRow("a file past the size") << "large" << QStringLiteral("it is larger than 16 MiB");
        QTest::newRow("a file of the size") << "at limit" << QString();
    }
    void irregularEntries()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString catalogue = dir.filePath(QStringLiteral("sys_groups"));
        QVERIFY(QDir().mkpath(catalogue));
        // Valid JSON naming the category "开发板", blanks making it bytes long.
        const auto writeCatalogue = [](const QString &path, qint64 bytes) {
            const QByteArray start = json("{'开发板': [{}, {}]}");
            QFile file(path);
            // JSON allows trailing whitespace, so the padded file parses at any size and only its
            // size decides whether it loads.
            return file.open(QIODevice::WriteOnly) && file.write(start) == start.size()
                   && file.write(QByteArray(int(bytes - start.size()), ' ')) == bytes - start.size();
        };
        const qint64 limit = CatalogueReader::kMaxFileBytes;
        // The link targets lie outside sys_groups, so they are never listed themselves and only
        // b.json, the link, is judged.
        QVERIFY(writeCatalogue(dir.filePath(QStringLiteral("small.json")), 100));
        QVERIFY(writeCatalogue(dir.filePath(QStringLiteral("large.json")), limit + 1));

        // The pipe gets no writer, so a read that opened it would have to wait for one.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.json"))).constData(), 0600), 0);

        const QString path = catalogue + QStringLiteral("/b.json");
        if (kind.startsWith(QLatin1String("link:"))) {
            // The text after "link:" is either an absolute path or the base name of one of the
            // .json files made above.
            const QString target = kind.mid(5);
            QVERIFY(QFile::link(target.startsWith(QLatin1Char('/')) ? target : dir.filePath(target + ".json"), path));
        } else {
            QVERIFY(writeCatalogue(path, kind == QLatin1String("large") ? limit + 1 : limit));
        }
        expectBesideOther(catalogue, why);
    }

    void product_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        // An empty name and link still print the "|" between them.
        const QString empty = QStringLiteral("|");
        QTest::newRow("every key present")
            << json("{'productName': 'Board', 'productLink': 'https://x/b',"
                "'repoGroup': [{'groupName': 'G', 'descript': 'D', 'group': 'g', 'warning': 'W'}],"
                "'onlineDoc': [{'linkName': 'Doc', 'link': 'https://x/d'}],"
                "'onlineViedeo': [{'videoName': 'Vid', 'link': 'https://x/v'}],"
                "'cloudLink': [{'linkName': 'Pan', 'link': 'https://x/p', 'code': 'ab12'}]}")
            << QStringList{"Board|https://x/b", "groups 1 0:G/D/g/W", "docs 1 Doc>https://x/d",
                           "videos 1 Vid>https://x/v", "clouds 1 Pan>https://x/p#ab12"};
        QTest::newRow("missing keys read as empty") << QByteArray("{}")
                                                    << QStringList{empty, "groups 0 ", "docs 0 ", "videos 0 ", "clouds 0 "};
        QTest::newRow("mistyped keys read as empty")
            << json("{'productName': 5, 'productLink': [], 'repoGroup': 'g', 'onlineDoc': {'a': 1},"
                "'onlineViedeo': null, 'cloudLink': 3}")
            << QStringList{empty, "groups 0 ", "docs 0 ", "videos 0 ", "clouds 0 "};
        // Of five elements, only indices 2 and 4 give rows, and they keep those positions. The
        // number 7 in "group" is not a string, so it reads empty, giving "B///".
        QTest::newRow("skipped groups keep their index; mistyped fields read empty")
            << json("{'repoGroup': [{}, 'x', {'groupName': 'B', 'group': 7}, null, {'group': 'c'}]}")
            << QStringList{empty, "groups 1 2:B///;4://c/", "docs 0 ", "videos 0 ", "clouds 0 "};
        // The flags follow whether the array is non-empty, not whether any row was made.
        QTest::newRow("only skipped elements: no rows, but the arrays are not empty")
            << json("{'repoGroup': [{}], 'onlineDoc': [1], 'onlineViedeo': [[]], 'cloudLink': [{}]}")
            << QStringList{empty, "groups 1 ", "docs 1 ", "videos 1 ", "clouds 1 "};
        // The empty object is dropped, while a link alone or a title alone makes a row. Docs take
        // linkName and ignore videoName; videos take videoName and ignore linkName.
        QTest::newRow("links: skipped elements are not counted, titles by their own keys")
            << json("{'onlineDoc': [{}, {'link': 'l1'}, {'linkName': 'n2', 'videoName': 'v'}],"
                "'onlineViedeo': [{'linkName': 'n', 'link': 'l'}]}")
            << QStringList{empty, "groups 0 ", "docs 1 >l1;n2>", "videos 1 >l", "clouds 0 "};
        // A missing or non-string linkName gives the default title 云盘资料, and an empty string stays
        // empty. A missing code still leaves the "#".
        QTest::newRow("cloud title: default when missing or not a string, kept when empty")
            << json("{'cloudLink': [{'link': 'a', 'code': '1'}, {'link': 'b', 'linkName': 5},"
                "                {'link': 'c', 'linkName': ''}, {'link': 'd', 'linkName': 'T'}]}")
            << QStringList{empty, "groups 0 ", "docs 0 ", "videos 0 ", "clouds 1 云盘资料>a#1;云盘资料>b#;>c#;T>d#"};
        QTest::newRow("a product that is not an object reads as empty")
            << json("[{'productName': 'x'}]")
            << QStringList{empty, "groups 0 ", "docs 0 ", "videos 0 ", "clouds 0 "};
    }
    void product()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // An array root is passed on as an array value, so fromJson also sees input that is not an
        // object.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        QCOMPARE(describe(ProductInfo::fromJson(value)), expected);
    }
};

// This runs the tests under a QCoreApplication, with no GUI objects.
QTEST_GUILESS_MAIN(TestCatalogueReader)
#include "tst_cataloguereader.moc"
