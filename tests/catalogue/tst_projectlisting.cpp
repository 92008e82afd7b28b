// The `list` output parser and the rows the product view builds from it.
#include "projectrows.h"
#include "qttreewidgetitem.h"
#include "repolistoutput.h"
#include "treeitemid.h"

#include <QtTest>

#include <memory>

namespace {

QStringList describe(const QVector<RepoListEntry> &entries)
{
    QStringList lines;
    for (const RepoListEntry &entry : entries)
        lines << QStringLiteral("%1:%2|%3|%4").arg(entry.position).arg(entry.path, entry.name, entry.url);
    return lines;
}

// "id path name url [checked] [synced]" per child, in id order.
QStringList describeChildren(const QtTreeWidgetItem *row)
{
    QStringList lines;
    for (const QtTreeWidgetItem *child : row->children()) {
        // The id is printed in hex without a prefix, so 0x10001 reads "10001"; the item's name,
        // descript and group fields hold the entry's path, name and url, as the expected strings
        // below show.
        QString line = QStringLiteral("%1 %2 %3 %4").arg(child->id, 0, 16).arg(child->name, child->descript, child->group);
        if (child->isChecked())
            line += QStringLiteral(" checked");
        if (child->synced)
            line += QStringLiteral(" synced");
        lines << line;
    }
    return lines;
}

// Builds count well-formed lines p0 through p(count-1), each ending in end, so the id tests can
// feed more projects than there are ids.
QString lines(int count, const QString &end)
{
    QString output;
    for (int i = 0; i < count; ++i)
        output += QStringLiteral("p%1 :,: n%1 :,: u%1").arg(i) + end;
    return output;
}

// Every field is fixed except index. The expectations below show the group's row id as (index + 1)
// * 0x10000, e.g. index 2 gives 0x30000.
ProductGroup group(int index)
{
    ProductGroup group;
    group.index = index;
    group.groupName = QStringLiteral("Group");
    group.descript = QStringLiteral("About");
    group.group = QStringLiteral("g");
    group.warning = QStringLiteral("careful");
    return group;
}

} // namespace

class TestProjectListing : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("entries");
        const QStringList two{"0:a/b|a|https://h/a", "2:c d|c|https://h/c"};
        // The blank line still takes index 1, so the second project is reported at position 2, not
        // 1.
        QTest::newRow("lf: an empty line keeps its position")
            << "a/b :,: a :,: https://h/a\n\nc d :,: c :,: https://h/c\n" << two;
        QTest::newRow("crlf and lf give the same rows")
            << "a/b :,: a :,: https://h/a\r\n\r\nc d :,: c :,: https://h/c\r\n" << two;
        QTest::newRow("lines of two or four fields are ignored but counted")
            << "x :,: y\nq :,: a :,: b :,: c\na :,: b :,: c" << QStringList{"2:a|b|c"};
        QTest::newRow("empty fields are kept") << " :,:  :,: \r\n" << QStringList{"0:||"};
        // From "c\r\r\n" just one carriage return is removed, leaving "c\r" as the url.
        QTest::newRow("only one carriage return is taken off")
            << "a :,: b :,: c\r\r\n" << QStringList{"0:a|b|c\r"};
        // The separator includes its spaces, so "a:,:b" and "u,:x" stay whole fields.
        QTest::newRow("fields are split at the whole separator only")
            << "a:,:b :,: n :,: u,:x" << QStringList{"0:a:,:b|n|u,:x"};
        // A NUL would cut the path or name where it is handed to a program.
        QTest::newRow("a line with a NUL is no project")
            << QStringLiteral("a\0b :,: n :,: u\nc :,: m\0 :,: v\nd :,: o :,: \0\ne :,: p :,: w")
            << QStringList{"3:e|p|w"};
        QTest::newRow("no output") << QString() << QStringList{};
    }
    void parse()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, entries);
        QCOMPARE(describe(RepoListOutput::parse(output)), entries);
    }

    void groupProjects_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("a ticked group ticks its projects")
            << true << QStringList{"10001 a/docs a/docs u1 checked synced", "10004 sdk-extra sdk-extra u3 checked"};
        QTest::newRow("an unticked group leaves them unticked")
            << false << QStringList{"10001 a/docs a/docs u1 synced", "10004 sdk-extra sdk-extra u3"};
    }
    void groupProjects()
    {
        QFETCH(bool, checked);
        QFETCH(QStringList, children);
        // The expected log has to be registered before groupRow runs, because ignoreMessage only
        // covers messages emitted after it.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("carries a warning: \"careful\"")));
        std::unique_ptr<QtTreeWidgetItem> row(ProjectRows::groupRow(group(0)));
        QCOMPARE(row->warning, QStringLiteral("careful"));
        row->setChecked(checked);
        const QString output = QStringLiteral("a/docs :,: a/docs :,: u1\n"
                                              "elsewhere :,: e :,: u2\n"
                                              "\n"
                                              "sdk-extra :,: sdk-extra :,: u3\n");
        // Positions are a/docs 0, elsewhere 1, blank 2 and sdk-extra 3. The filter returns true
        // for "elsewhere", and that entry adds no child. The children get ids 0x10000 + position +
        // 1, so 0x10001 and 0x10004. Only a/docs is synced, because the checked-out names contain
        // "a/docs" but not "sdk-extra".
        const int added = ProjectRows::addGroupProjects(row.get(), RepoListOutput::parse(output), "a/docs\nsdk\n",
                                                        [](const QString &path) { return path == "elsewhere"; });
        QCOMPARE(added, 2);
        QCOMPARE(describeChildren(row.get()), children);
    }

    void checkedOutNames_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("synced");
        QTest::newRow("a listed name") << "board/docs\ncommon/sdk\n" << "common/sdk" << true;
        // The match is a substring search: "common/sdk" appears inside "common/sdk-extra", so it
        // counts as checked out.
        QTest::newRow("a name inside another checked-out name counts") << "common/sdk-extra\n" << "common/sdk" << true;
        QTest::newRow("case matters") << "Common/SDK\n" << "common/sdk" << false;
        QTest::newRow("nothing checked out") << QString() << "common/sdk" << false;
    }
    void checkedOutNames()
    {
        QFETCH(QString, names);
        QFETCH(QString, project);
        QFETCH(bool, synced);
        QCOMPARE(RepoListOutput::namesContain(names, project), synced);
    }

    void childIdsStopAtTheLastId()
    {
        std::unique_ptr<QtTreeWidgetItem> row(ProjectRows::groupRow(group(0)));
        // kLastChildIndex + 3 lines is two more than the child slots of one group, so the cap is
        // reached and logged.
        const auto entries = RepoListOutput::parse(lines(TreeItemId::kLastChildIndex + 3, "\r\n"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no id left for child")));
        // A null filter and empty names are accepted: no entry is filtered out and none is synced.
        // Children stop at p<kLastChildIndex>, whose id is the row's 0x10000 plus kLastChildIndex
        // + 1.
        QCOMPARE(ProjectRows::addGroupProjects(row.get(), entries, QString(), nullptr), TreeItemId::kLastChildIndex + 1);
        QCOMPARE(row->children().lastKey(), 0x1ffff);
        QCOMPARE(row->children().last()->name, QStringLiteral("p%1").arg(TreeItemId::kLastChildIndex));

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no id left for child")));
        // The same cap holds for a downloaded group, here under row 0x20000.
        std::unique_ptr<QtTreeWidgetItem> downloaded(ProjectRows::downloadedGroupRow(group(1), entries));
        QCOMPARE(downloaded->children().size(), TreeItemId::kLastChildIndex + 1);
        QCOMPARE(downloaded->children().lastKey(), 0x2ffff);
    }

    void groupIdsStopAtTheLastId()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no id left for top-level row")));
        // The last top-level index gets no row at all (null, with a log line); the one before it
        // takes 0x7fff0000.
        QVERIFY(!ProjectRows::groupRow(group(TreeItemId::kLastTopLevelIndex)));
        std::unique_ptr<QtTreeWidgetItem> last(ProjectRows::groupRow(group(TreeItemId::kLastTopLevelIndex - 1)));
        QCOMPARE(last->id, 0x7fff0000);
    }

    void downloadedGroup()
    {
        // "broken" has one field and still uses position 1, so b's child id is 0x30003.
        const QString output = QStringLiteral("a :,: a :,: u1\r\nbroken\r\nb :,: b :,: u2\r\n");
        std::unique_ptr<QtTreeWidgetItem> row(ProjectRows::downloadedGroupRow(group(2), RepoListOutput::parse(output)));
        QCOMPARE(row->id, 0x30000);
        QVERIFY(row->isGroup);
        QVERIFY(!row->isChecked());
        // Unlike groupRow, a downloaded group carries no warning and starts unticked, while every
        // child is marked synced.
        QVERIFY(row->warning.isEmpty());
        QCOMPARE(QStringList({row->name, row->descript, row->group}), QStringList({"Group", "About", "g"}));
        QCOMPARE(describeChildren(row.get()), QStringList({"30001 a a u1 synced", "30003 b b u2 synced"}));
    }

    void searchRows()
    {
        const QString output = QStringLiteral("a :,: a :,: u1\nb :,: b :,: u2\nskip\na :,: a2 :,: u3\nc :,: c :,: u4\n");
        const QVector<QtTreeWidgetItem *> rows = ProjectRows::searchRows(RepoListOutput::parse(output));
        QStringList described;
        for (QtTreeWidgetItem *row : rows) {
            described << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(row->id, 0, 16)
                             .arg(row->name, row->descript, row->group)
                             .arg(row->synced && !row->isGroupRow());
        }
        // The returned rows have no parent, so the test frees them itself.
        qDeleteAll(rows);
        QCOMPARE(described, QStringList({"20000 a a u1 1", "30000 b b u2 1", "40000 c c u4 1"}));
    }

    void searchIdsStopAtTheLastId()
    {
        const auto entries = RepoListOutput::parse(lines(TreeItemId::kLastTopLevelIndex + 1, "\n"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("no id left for top-level row")));
        const QVector<QtTreeWidgetItem *> rows = ProjectRows::searchRows(entries);
        const int count = rows.size();
        // Read before qDeleteAll frees the rows.
        const int lastId = rows.last()->id;
        qDeleteAll(rows);
        // Search rows begin at the second top-level slot, so only indices 1 through
        // kLastTopLevelIndex - 1 get a row.
        QCOMPARE(count, TreeItemId::kLastTopLevelIndex - 1);
        QCOMPARE(lastId, 0x7fff0000);
    }
};

// Only items are built and none is shown, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestProjectListing)
#include "tst_projectlisting.moc"
