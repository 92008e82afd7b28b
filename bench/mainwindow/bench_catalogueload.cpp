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
#include "treeitemid.h"

#include <QElapsedTimer>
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

// The ratio itself, from the best of several alternating runs. Neither side
// pays for freeing what it made: the rows and the documents are both kept.
void printRatio()
{
    QtTreeWidget tree;
    tree.resize(190, 560);
    qint64 load = std::numeric_limits<qint64>::max();
    qint64 parse = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer timer;
        timer.start();
        loadIntoTree(tree);
        load = qMin(load, timer.nsecsElapsed());
        tree.clear();
        timer.restart();
        const QVector<QJsonDocument> documents = parseOnly();
        parse = qMin(parse, timer.nsecsElapsed());
    }
    std::printf("catalogue %d x %d: load into the tree %.1f ms, read and parse %.1f ms, ratio %.2f (goal <= 1.20)\n",
                kFiles, kProducts, load / 1e6, parse / 1e6, double(load) / double(parse));
}

} // namespace

int main(int argc, char **argv)
{
    return runKorvanBenchmarks(argc, argv, printRatio);
}
