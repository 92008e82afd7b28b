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
    return new QtTreeWidgetItem(id, ProductInfo::stringValue(object, ProductInfo::kProductName), QString(),
                                ProductInfo::stringValue(object, ProductInfo::kProductLink), QJsonValue(object),
                                false);
}

QtTreeWidgetItem *categoryRow(int id, const QString &filePath)
{
    QString name;
    QJsonArray products;
    if (!CatalogueReader::readCategory(filePath, &name, &products))
        return nullptr;
    auto *category = new QtTreeWidgetItem(id, name, true);
    for (int j = 0; j < products.size(); ++j) {
        const int productId = TreeItemId::child(id, j);
        if (productId == TreeItemId::kNone)
            break;
        category->addChild(productId, productRow(productId, products.at(j)));
    }
    return category;
}

} // namespace CatalogueRows
