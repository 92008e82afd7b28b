#include "cataloguereader.h"

#include "treeitemid.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace CatalogueReader {

QStringList entries(const QString &dirPath)
{
    const QDir dir(dirPath);
    QStringList paths;
    const QStringList names = dir.entryList({QLatin1String(kNameFilter)},
                                            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    paths.reserve(names.size());
    for (const QString &name : names)
        paths << dir.absoluteFilePath(name);
    return paths;
}

bool readCategory(const QString &filePath, QString *name, QJsonArray *products)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QStringList keys = root.keys();
    if (keys.isEmpty())
        return false;
    // The category is the smallest key; a file written with several keys
    // names its category by the one that sorts first, whatever the text order.
    const QString first = *std::min_element(keys.cbegin(), keys.cend());
    if (first.isEmpty())
        return false;
    *name = first;
    *products = root.value(first).toArray();
    return true;
}

QVector<CatalogueCategory> readAll(const QString &dirPath)
{
    QVector<CatalogueCategory> categories;
    const QStringList paths = entries(dirPath);
    for (int position = 0; position < paths.size(); ++position) {
        const int id = TreeItemId::topLevel(position + 1);
        if (id == TreeItemId::kNone)
            break;
        CatalogueCategory category;
        category.id = id;
        if (readCategory(paths.at(position), &category.name, &category.products))
            categories.append(category);
    }
    return categories;
}

} // namespace CatalogueReader
