/*
 * Reads a product object of the catalogue JSON into ProductInfo. Each array comes from arrayValue,
 * and forEachObject hands every non-empty object element with its raw position to a per-kind
 * lambda. Groups keep that position, documents and videos share readLinks with different title
 * keys, and cloud links join address and code.
 */
#include "productinfo.h"

#include <QJsonArray>

namespace {

QJsonArray arrayValue(const QJsonObject &object, const char *key)
{
    // toArray on a missing key or a non-array value yields an empty array, so callers need no type
    // checks.
    return object.value(QLatin1String(key)).toArray();
}

// Calls take(element, index) for every element that is a non-empty object.
template <typename Take>
void forEachObject(const QJsonArray &array, Take take)
{
    // i counts every element, skipped ones included, so a group's index is its raw array position:
    // a string at 0 and an object at 1 gives index 1.
    for (int i = 0; i < array.size(); ++i) {
        const QJsonObject element = array.at(i).toObject();
        if (!element.isEmpty())
            take(element, i);
    }
}

QVector<ProductLink> readLinks(const QJsonArray &array, const char *titleKey)
{
    QVector<ProductLink> links;
    forEachObject(array, [&](const QJsonObject &element, int) {
        links.append({ProductInfo::stringValue(element, titleKey),
                      ProductInfo::stringValue(element, ProductInfo::kLink)});
    });
    return links;
}

} // namespace

QString ProductInfo::stringValue(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

ProductInfo ProductInfo::fromJson(const QJsonValue &value)
{
    ProductInfo product;
    const QJsonObject object = value.toObject();
    product.productName = stringValue(object, kProductName);
    product.productLink = stringValue(object, kProductLink);

    const QJsonArray groups = arrayValue(object, kRepoGroup);
    // Set from the raw array before any element is skipped, so ["x"] still marks groups present
    // with none read.
    product.hasGroups = !groups.isEmpty();
    forEachObject(groups, [&](const QJsonObject &element, int index) {
        ProductGroup group;
        group.index = index;
        group.groupName = stringValue(element, kGroupName);
        group.descript = stringValue(element, kDescript);
        group.group = stringValue(element, kGroup);
        group.warning = stringValue(element, kWarning);
        product.groups.append(group);
    });

    const QJsonArray documents = arrayValue(object, kOnlineDoc);
    product.hasDocuments = !documents.isEmpty();
    product.documents = readLinks(documents, kLinkName);

    const QJsonArray videos = arrayValue(object, kOnlineVideo);
    product.hasVideos = !videos.isEmpty();
    product.videos = readLinks(videos, kVideoName);

    const QJsonArray clouds = arrayValue(object, kCloudLink);
    product.hasCloudLinks = !clouds.isEmpty();
    forEachObject(clouds, [&](const QJsonObject &element, int) {
        const QJsonValue title = element.value(QLatin1String(kLinkName));
        // A title that is present but not a string also takes the default. The separator is added
        // even with no code: link "a" with no "code" key gives "a#".
        product.cloudLinks.append({title.isString() ? title.toString() : QString::fromUtf8(kDefaultCloudTitle),
                                   stringValue(element, kLink) + QLatin1Char(kCloudCodeSeparator)
                                       + stringValue(element, kCode)});
    });
    return product;
}
