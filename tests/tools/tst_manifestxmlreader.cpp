/*
 * Checks ManifestXmlReader's fast path, scanPlainForm, against its QXmlStreamReader path,
 * readWithQt. Both report elements to a visitor, and describe() turns each report into one line of
 * depth, name and attributes, so the two lists compare directly. The scanner answers Complete or
 * NotPlain: a Complete scan must match readWithQt exactly. NotPlain inputs go through read(),
 * which tries the scanner first and, after calling its restart callback, gives the full reader's
 * result and error string. Hand-picked rows cover what each path takes on, and a seeded loop of
 * random damage looks for input that both accept but read differently.
 */
#include "manifestxmlreader.h"

#include <QRandomGenerator>
#include <QtTest>

// The plain-form scanner of manifests against QXmlStreamReader: whatever the
// scanner reads, the full reader must read without error and give the same
// elements; whatever it leaves alone, the full reader reads as before.
class TestManifestXmlReader : public QObject
{
    Q_OBJECT
private:
    // "depth name a=1 b=2" per element, the root first: what the manifest sees.
    static void describe(const ManifestElement &element, int depth, QStringList *into)
    {
        // Attributes are listed in the order the reader gives them, so a difference in order also
        // fails the comparison.
        QString line = QString::number(depth) + QLatin1Char(' ') + element.name;
        // Values sit in brackets, so empty values and leading or trailing blanks stay visible in
        // the compared lines.
        for (const auto &[name, value] : element.attributes)
            line += QStringLiteral(" %1=[%2]").arg(name, value);
        *into << line;
    }
    static bool readWithQt(const QByteArray &xml, QStringList *elements)
    {
        ManifestXmlReader reader;
        // The visitor returns true to keep reading; false stops the reader at that element.
        return reader.readWithQt(xml, [&](const ManifestElement &e, int depth) {
            describe(e, depth, elements);
            return true;
        });
    }
    static ManifestXmlReader::Scan scan(const QByteArray &xml, QStringList *elements)
    {
        return ManifestXmlReader::scanPlainForm(xml, [&](const ManifestElement &e, int depth) {
            describe(e, depth, elements);
            return true;
        });
    }

    static QByteArray plainManifest()
    {
        // One document with a byte order mark, CR LF, both quote styles, named and numeric
        // references, non-ASCII text and elements three levels below a project, so it covers most
        // of what the scanner accepts.
        return "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<!-- board resources -->\n"
               "<manifest>\n"
               "  <remote name='origin' fetch=\".\" revision=\"master\"/>\n"
               "  <default remote=\"origin\" revision=\"master\"/>\n"
               "  <notice>Tom &amp; Jerry &#x4e2d;文</notice>\n"
               "  <project name=\"board-a/docs\" path=\"资料/a docs\" groups=\"a,\tb\r\nc\"/>\n"
               "  <project name=\"x&lt;y&#62;&quot;&apos;\" path=\"p&#10;q\">\n"
               "    <annotation name=\"k\" value=\"v\"/>\n"
               "    <copyfile src=\"a\" dest=\"b\"><deeper x=\"1\"><deepest/></deeper></copyfile>\n"
               "  </project>\n"
               "</manifest>\n";
    }

private slots:
    void plainFormReadsAsTheFullReader_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("declaration, comment, entities, nesting") << plainManifest();
        QTest::newRow("no declaration") << QByteArray("<manifest><project name=\"a\"/></manifest>");
        QTest::newRow("declaration without encoding, standalone")
            << QByteArray("<?xml version='1.0' standalone='yes' ?><manifest/>");
        QTest::newRow("encoding in lower case") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><manifest/>");
        QTest::newRow("blanks around the equals sign and in tags")
            << QByteArray("<manifest >\n<project\n name = \"a\"\tpath=\"b\" />\n</manifest\n>");
        // Literal CR LF, CR, LF and tab in a value each become one space under XML's attribute
        // normalization, which both readers must apply alike.
        QTest::newRow("attribute line ends and tabs become spaces")
            << QByteArray("<manifest><project name=\"a\r\nb\rc\nd\te\"/></manifest>");
        // Characters written as references are kept: &#13;&#10; gives a real CR and LF, not two
        // spaces.
        QTest::newRow("numeric references are not blank-folded")
            << QByteArray("<manifest><project name=\"a&#13;&#10;b&#9;c\"/></manifest>");
        QTest::newRow("text and comments among the children")
            << QByteArray("<manifest>text<!-- c --><project name=\"a\"/>more &gt; text</manifest>");
        // Both readers stop at the root's end tag, so what follows it must fail neither.
        QTest::newRow("whatever follows the root is not parsed")
            << QByteArray("<manifest><project name=\"a\"/></manifest><broken");
        // The element names are reported, not judged, so a root other than manifest is still read
        // in full.
        QTest::newRow("other root name") << QByteArray("<html><body/></html>");
        QTest::newRow("four-byte characters") << QByteArray("<manifest><project name=\"\xf0\x9f\x98\x80\"/></manifest>");
        // U+FEFF is a character like any other inside a document.
        QTest::newRow("value starting with U+FEFF")
            << QByteArray("<manifest><project name=\"\xef\xbb\xbf" "a\" path=\"\xef\xbb\xbf\xef\xbb\xbf" "b\"/></manifest>");
        QTest::newRow("value starting with U+FEFF as a reference")
            << QByteArray("<manifest><project name=\"&#xFEFF;a\" path=\"&#65279;\xef\xbb\xbf" "b\"/></manifest>");
        QTest::newRow("value of U+FEFF alone") << QByteArray("<manifest><project name=\"\xef\xbb\xbf\"/></manifest>");
    }
    void plainFormReadsAsTheFullReader()
    {
        QFETCH(QByteArray, xml);
        QStringList scanned;
        QStringList full;
        // Complete is required before comparing, so a row the scanner gives up on fails here
        // instead of passing with nothing compared.
        QCOMPARE(scan(xml, &scanned), ManifestXmlReader::Scan::Complete);
        QVERIFY(readWithQt(xml, &full));
        QCOMPARE(scanned, full);
    }

    void otherFormsAreLeftToTheFullReader_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("DOCTYPE with an entity")
            << QByteArray("<!DOCTYPE manifest [<!ENTITY h \"https://host\">]><manifest><remote fetch=\"&h;\"/></manifest>")
            << true;
        QTest::newRow("CDATA") << QByteArray("<manifest><notice><![CDATA[<x>]]></notice></manifest>") << true;
        QTest::newRow("processing instruction") << QByteArray("<?xml-stylesheet href=\"a\"?><manifest/>") << true;
        QTest::newRow("namespace") << QByteArray("<manifest xmlns:r=\"urn:r\"><r:project name=\"a\"/></manifest>") << true;
        QTest::newRow("another encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><manifest><project name=\"caf\xe9\"/></manifest>")
            << true;
        // The scanner must also refuse a well-formed document that contains a C1 control
        // character.
        QTest::newRow("C1 control character") << QByteArray("<manifest><project name=\"a\xc2\x85\"/></manifest>") << true;
        // Malformed rows: the scanner must refuse these too and leave the error for the full
        // reader to report.
        QTest::newRow("unclosed element") << QByteArray("<manifest><project name=\"a\"></manifest>") << false;
        QTest::newRow("undefined entity") << QByteArray("<manifest><project name=\"&nbsp;\"/></manifest>") << false;
        QTest::newRow("duplicate attribute") << QByteArray("<manifest><project name=\"a\" name=\"b\"/></manifest>") << false;
        QTest::newRow("broken UTF-8") << QByteArray("<manifest><project name=\"\xc3\x28\"/></manifest>") << false;
        QTest::newRow("less-than in a value") << QByteArray("<manifest><project name=\"a<b\"/></manifest>") << false;
        QTest::newRow("double hyphen in a comment") << QByteArray("<manifest><!-- a -- b --></manifest>") << false;
        QTest::newRow("empty document") << QByteArray("  \n") << false;
    }
    void otherFormsAreLeftToTheFullReader()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, wellFormed);
        QStringList ignored;
        QCOMPARE(scan(xml, &ignored), ManifestXmlReader::Scan::NotPlain);

        QStringList full;
        QCOMPARE(readWithQt(xml, &full), wellFormed);
        // read() gives the full reader's elements, after a restart that drops
        // what the scanner had passed on.
        QStringList viaRead;
        ManifestXmlReader reader;
        const bool read = reader.read(
            xml,
            [&](const ManifestElement &e, int depth) {
                describe(e, depth, &viaRead);
                return true;
            },
            [&] { viaRead.clear(); });
        QCOMPARE(read, wellFormed);
        // An error string appears exactly when reading fails on malformed input.
        QCOMPARE(reader.errorString().isEmpty(), wellFormed);
        QCOMPARE(viaRead, full);
    }

    // A project's own elements (copyfile, annotation) reach the visitor,
    // after the project and before its next sibling; deeper ones do not.
    void childrenOfChildrenAreVisited()
    {
        const QByteArray xml = "<manifest><project name=\"a\"><copyfile src=\"s\" dest=\"d\"><deeper/></copyfile>"
                               "text<annotation name=\"k\" value=\"v\"/></project><project name=\"b\"/></manifest>";
        const QStringList expected{"0 manifest", "1 project name=[a]", "2 copyfile src=[s] dest=[d]",
                                   "2 annotation name=[k] value=[v]", "1 project name=[b]"};
        QStringList scanned;
        QCOMPARE(scan(xml, &scanned), ManifestXmlReader::Scan::Complete);
        QCOMPARE(scanned, expected);
        QStringList full;
        QVERIFY(readWithQt(xml, &full));
        QCOMPARE(full, expected);
    }

    // The visitor's refusal stops both readers at the same element.
    void stoppingAtAnElement()
    {
        QStringList seen;
        ManifestXmlReader reader;
        const bool read = reader.read(
            plainManifest(),
            [&](const ManifestElement &e, int) {
                seen << e.name;
                // Returning false at "default" stops the read: read() gives false with an empty
                // error string, which tells a stop apart from a parse error.
                return e.name != QLatin1String("default");
            },
            [] { QFAIL("a plain manifest needs no restart"); });
        QVERIFY(!read);
        QVERIFY(reader.errorString().isEmpty());
        QCOMPARE(seen, QStringList({"manifest", "remote", "default"}));
    }

    // Thousands of damaged manifests: any the scanner reads in full, the full
    // reader must read without error and alike.
    void damagedManifestsNeverReadDifferently()
    {
        // Fragments used for inserts and replacements: markup delimiters, blanks, references,
        // comment starts and ends, and raw bytes.
        static const char pieces[][8] = {"<", ">", "/", "&", ";", "\"", "'", "=", "!", "?", "-", "--", "]]>",
                                         " ", "\t", "\r", "\n", "a", ":", "#", "x", "&#", "&amp;", "&lt", "<!--",
                                         "-->", "</", "/>", "\xc3", "\xa9", "\xe4\xb8\xad", "\xef\xbf\xbe", "\x01",
                                         "\x7f", "<?", "1"};
        // The seed is fixed, so every run damages the same 20000 documents and a failing one
        // repeats.
        QRandomGenerator random(20240611);
        const QByteArray seed = plainManifest();
        int readByScanner = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray xml = seed;
            // One to three edits per round, each an insert, a removal of one to four bytes, or a
            // replacement of one byte by a fragment.
            for (int edits = 1 + random.bounded(3); edits > 0; --edits) {
                // bounded(size + 1) includes the end, so an insert can also land after the last
                // byte.
                const int at = random.bounded(xml.size() + 1);
                const QByteArray piece(pieces[random.bounded(int(std::size(pieces)))]);
                switch (random.bounded(3)) {
                case 0:
                    xml.insert(at, piece);
                    break;
                case 1:
                    xml.remove(at, 1 + random.bounded(4));
                    break;
                default:
                    xml.replace(at, 1, piece);
                }
            }
            QStringList scanned;
            // Only documents the scanner reads in full are checked; refused ones are skipped.
            if (scan(xml, &scanned) != ManifestXmlReader::Scan::Complete)
                continue;
            ++readByScanner;
            QStringList full;
            // The damaged document is printed if the full reader fails on it.
            QVERIFY2(readWithQt(xml, &full), xml.constData());
            QCOMPARE(scanned, full);
        }
        // The damage must leave enough documents readable to prove anything.
        QVERIFY2(readByScanner > 1500, qPrintable(QString::number(readByScanner)));
    }
};

// Runs without an application object; these tests only parse bytes in memory.
QTEST_APPLESS_MAIN(TestManifestXmlReader)
#include "tst_manifestxmlreader.moc"
