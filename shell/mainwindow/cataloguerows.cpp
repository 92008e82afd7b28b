/*
 * Builds product tree rows from catalogue files. categoryRow reads one file through
 * CatalogueReader, makes its group row, then adds one product row per array element. Each product
 * row's id comes from TreeItemId::child. productRow keeps the product's name, its link and the
 * element itself.
 */
#include "cataloguerows.h"

#include "cataloguereader.h"
#include "productinfo.h"
#include "qttreewidgetitem.h"
#include "treeitemid.h"

#include <QJsonArray>
#include <QJsonObject>

namespace CatalogueRows {

QtTreeWidgetItem *productRow(int id, const QJsonValue &product)
{
    const QJsonObject object = product.toObject();
    // An element that is no object is kept as an empty object.
    return new QtTreeWidgetItem(id, ProductInfo::stringValue(object, ProductInfo::kProductName), QString(),
                                ProductInfo::stringValue(object, ProductInfo::kProductLink),
                                product.isObject() ? product : QJsonValue(QJsonObject()), false);
}

QtTreeWidgetItem *categoryRow(int id, const QString &filePath)
{
    QString name;
    QJsonArray products;
    // A file the reader refuses yields null, and no row is made.
    if (!CatalogueReader::readCategory(filePath, &name, &products))
        return nullptr;
    auto *category = new QtTreeWidgetItem(id, std::move(name), true);
    int j = 0;
    for (const QJsonValue &product : qAsConst(products)) {
        // Children are numbered by their array position j. A kNone id ends the loop, so every
        // later element is dropped.
        const int productId = TreeItemId::child(id, j++);
        if (productId == TreeItemId::kNone)
            break;
        category->addChild(productId, productRow(productId, product));
    }
    return category;
}

} // namespace CatalogueRows
