// A product object of a catalogue file. The input is JSON; a root array
// stands for a category's product list, each element read as a product.
#include "fuzzinput.h"
#include "productinfo.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Checks one product's invariants: each has-flag must be set whenever its list is non-empty, group
// indexes must rise, and every cloud link must hold the separator.
void readProduct(const QJsonValue &value)
{
    const ProductInfo product = ProductInfo::fromJson(value);
    FuzzInput::check(product.hasGroups || product.groups.isEmpty(), "groups come from a non-empty array");
    FuzzInput::check(product.hasDocuments || product.documents.isEmpty(), "documents come from a non-empty array");
    FuzzInput::check(product.hasVideos || product.videos.isEmpty(), "videos come from a non-empty array");
    FuzzInput::check(product.hasCloudLinks || product.cloudLinks.isEmpty(), "cloud links come from a non-empty array");
    // Starting at -1 means the first index must be 0 or more; for example, 0, 2, 5 passes, while
    // 3, 3 fails at the second group.
    int previous = -1;
    for (const ProductGroup &group : product.groups) {
        FuzzInput::check(group.index > previous, "group indexes rise in array order");
        previous = group.index;
    }
    // Each cloud link is checked on its own, so one link without the separator fails the input.
    for (const ProductLink &cloud : product.cloudLinks)
        FuzzInput::check(cloud.link.contains(QLatin1Char(ProductInfo::kCloudCodeSeparator)),
                         "a cloud link carries its code separator");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Input that fails to parse gives a null document, which is neither an object nor an array and
    // so is skipped.
    const QJsonDocument document = QJsonDocument::fromJson(FuzzInput::bytes(data, size));
    if (document.isObject()) {
        readProduct(document.object());
    } else if (document.isArray()) {
        const QJsonArray products = document.array();
        // Every element goes to fromJson, including ones that are not objects, so non-object
        // values are exercised too.
        for (const QJsonValue &product : products)
            readProduct(product);
    }
    return 0;
}
