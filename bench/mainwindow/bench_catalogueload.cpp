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

// As MainWindow::loadProductGroups fills its (empty) tree.
void loadIntoTree(QtTreeWidget &tree)
{
    const QStringList entries = CatalogueReader::entries(catalogueDir());
    for (int position = 0; position < entries.size(); ++position) {
        const int id = TreeItemId::topLevel(position + 1);
        if (QtTreeWidgetItem *category = CatalogueRows::categoryRow(id, entries.at(position)))
            tree.addItem(id, category);
    }
    tree.firstItem()->setExpanded(true);
    tree.refresh();
}

QVector<QJsonDocument> parseOnly()
{
    QVector<QJsonDocument> documents;
    const QStringList entries = CatalogueReader::entries(catalogueDir());
    documents.reserve(entries.size());
    for (const QString &path : entries) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            documents.append(QJsonDocument::fromJson(file.readAll()));
    }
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

// The ratio itself, side by side. Each step first lets go of what its own
// previous round made (the tree's rows, the documents), untimed, so both
// sides are timed in the same state: right after freeing what they made
// last time. Neither side pays for freeing inside its timing.
void printRatio()
{
    constexpr int kRounds = 15;
    constexpr double kGoal = 1.2;
    QtTreeWidget tree;
    tree.resize(190, 560);
    QVector<QJsonDocument> documents;
    const auto load = [&] {
        tree.clear();
        return millisecondsOf([&] { loadIntoTree(tree); });
    };
    const auto parse = [&] {
        documents.clear();
        documents.squeeze();
        return millisecondsOf([&] { documents = parseOnly(); });
    };
    load(); // the first rounds pay for the files' pages and the font
    parse();
    char what[64];
    std::snprintf(what, sizeof what, "catalogue %d x %d", kFiles, kProducts);
    SideBySide::run(kRounds, parse, load).print(what, "read and parse", "load into the tree", kGoal);
}

} // namespace

int main(int argc, char **argv)
{
    return runKorvanBenchmarks(argc, argv, printRatio);
}
