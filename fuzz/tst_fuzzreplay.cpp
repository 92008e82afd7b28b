// Replays every file of one fuzz target's corpus (seeds and the inputs that
// once broke a parser) through the target's entry point, so the ordinary
// build checks them without libFuzzer. A broken promise aborts the run;
// under the sanitizer build a bad read or undefined behaviour does too.
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

class TestFuzzReplay : public QObject
{
    Q_OBJECT
private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QStringLiteral(KORVAN_FUZZ_CORPUS));
        const QFileInfoList files = corpus.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(corpus.path() + QStringLiteral(" holds no input")));
        for (const QFileInfo &file : files)
            QTest::newRow(qPrintable(file.fileName())) << file.absoluteFilePath();
    }
    void replay()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        // A copy of exactly the file's size, so a read past the end is one
        // the sanitizer sees.
        const QByteArray content = file.readAll();
        std::vector<uint8_t> input(content.cbegin(), content.cend());
        QCOMPARE(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
