// Loading a catalogue of 200 files x 50 products into the main window's
// product tree (reading, parsing, making the rows, adding them and laying the
// tree out), side by side with reading and parsing the same files with
// QJsonDocument alone, keeping the documents. Goal: the load costs at most
// 1.2 times the parse alone.
//
// Run: build/bench/mainwindow/bench_catalogueload

#include "benchcatalogue.h"
#include "benchmarkmain.h"
#include "cataloguereader.h"
#include "cataloguerows.h"
#include "qttreewidget.h"
#include "sidebyside.h"
#include "treeitemid.h"

#include <QTemporaryDir>
#include <QVector>

#include <cstdio>

namespace {

constexpr int kFiles = 200;
constexpr int kProducts = 50;

QString catalogueDir()
{
    static QTemporaryDir dir;
    static const bool written = writeBenchCatalogue(dir.path(), kFiles, kProducts);
    return written ? dir.path() : QString();
}

// Loads the category file at position (0-based) of the list into the tree,
// as MainWindow::loadProductGroups does for each file.
void loadFile(QtTreeWidget &tree, int position, const QString &path)
{
    const int id = TreeItemId::topLevel(position + 1);
    if (QtTreeWidgetItem *category = CatalogueRows::categoryRow(id, path))
        tree.addItem(id, category);
}

// Opens the first category and lays the tree out, as after a load.
void showLoaded(QtTreeWidget &tree)
{
    tree.firstItem()->setExpanded(true);
    tree.refresh();
}

// As MainWindow::loadProductGroups fills its (empty) tree.
void loadIntoTree(QtTreeWidget &tree)
{
    const QStringList entries = CatalogueReader::entries(catalogueDir());
    for (int position = 0; position < entries.size(); ++position)
        loadFile(tree, position, entries.at(position));
    showLoaded(tree);
}

// Reads and parses one file, keeping the document.
QJsonDocument parseFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
}

QVector<QJsonDocument> parseOnly()
{
    QVector<QJsonDocument> documents;
    const QStringList entries = CatalogueReader::entries(catalogueDir());
    documents.reserve(entries.size());
    for (const QString &path : entries)
        documents.append(parseFile(path));
    return documents;
}

void BM_LoadIntoProductTree(benchmark::State &state)
{
    QtTreeWidget tree;
    tree.resize(190, 560);
    for (auto _ : state) {
        loadIntoTree(tree);
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadIntoProductTree)->Unit(benchmark::kMillisecond);

void BM_ReadAndParseOnly(benchmark::State &state)
{
    for (auto _ : state) {
        QVector<QJsonDocument> documents = parseOnly();
        state.PauseTiming();
        documents.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadAndParseOnly)->Unit(benchmark::kMillisecond);

// The ratio itself, side by side, file by file: each round first lets go of
// what both sides made in the round before (the tree's rows, the documents),
// untimed, then takes the files in turn, parsing each alone and loading it
// into the tree, the side that goes first alternating from file to file.
// Whatever the machine does during a round falls on both sides alike, and
// both build their results in the same heap at the same time, so neither
// pays for the other's freeing or finds the memory in another state. (Timed
// as whole rounds one after the other, the read-and-parse rounds of one run
// fell into two groups, about 29 and 46 ms, by the state the other side had
// left the heap in.) The load's side also pays for the final layout; both
// pay for listing the files.
void printRatio()
{
    constexpr int kRounds = 21;
    constexpr double kGoal = 1.2;
    QtTreeWidget tree;
    tree.resize(190, 560);
    QVector<QJsonDocument> documents;
    SideBySide result;
    for (int round = 0; round <= kRounds; ++round) {
        tree.clear();
        documents.clear();
        documents.squeeze();
        // The round's list of files, untimed; asking for it after the frees
        // also lets the allocator merge the freed blocks now (glibc does so at
        // the first large request), not inside the first timing. Each side
        // then times a listing of its own.
        const QString dir = catalogueDir();
        const QStringList entries = CatalogueReader::entries(dir);
        double parseMs = millisecondsOf([&] { CatalogueReader::entries(dir); });
        double loadMs = millisecondsOf([&] { CatalogueReader::entries(dir); });
        documents.reserve(entries.size());
        for (int position = 0; position < entries.size(); ++position) {
            const auto parse = [&] {
                parseMs += millisecondsOf([&] { documents.append(parseFile(entries.at(position))); });
            };
            const auto load = [&] {
                loadMs += millisecondsOf([&] { loadFile(tree, position, entries.at(position)); });
            };
            if (position % 2) {
                load();
                parse();
            } else {
                parse();
                load();
            }
        }
        loadMs += millisecondsOf([&] { showLoaded(tree); });
        if (round > 0) { // the first round pays for the files' pages and the font
            result.first << parseMs;
            result.second << loadMs;
        }
    }
    char what[64];
    std::snprintf(what, sizeof what, "catalogue %d x %d", kFiles, kProducts);
    result.print(what, "read and parse", "load into the tree", kGoal);
}

} // namespace

int main(int argc, char **argv)
{
    return runKorvanBenchmarks(argc, argv, printRatio);
}
