// A catalogue file as the product tree reads it: the file, then every
// product object of its category.
#include "cataloguereader.h"
#include "fuzzinput.h"
#include "productinfo.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader takes a path, so each input is written to the same file.
    static const QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("catalogue.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(FuzzInput::bytes(data, size)) != static_cast<qint64>(size))
        std::abort(); // the fuzzer's own set-up failed, not the reader
    file.close();

    QString name;
    QJsonArray products;
    if (!CatalogueReader::readCategory(path, &name, &products)) {
        FuzzInput::check(name.isNull() && products.isEmpty(), "a refused file writes nothing");
        return 0;
    }
    FuzzInput::check(!name.isEmpty(), "a category has a name");
    // The product reader's own promises are checked by its own target.
    for (const QJsonValue &product : qAsConst(products))
        ProductInfo::fromJson(product);
    return 0;
}
